#include "bench/balance/Policy.h"

#include <cstdio>

namespace balance {
namespace {

constexpr float steerReaction = 0.2f;
// The hunter goes under a threat that is this far above the ship (its shots meet it
// there) and keeps this far to the side of one that is lower (nothing it fires can).
constexpr float underAbove = 2;
constexpr float sideStep = 4;

// Under a threat high enough to be shot, else away from it to the side.
float huntX(engine::Vec2 threat, engine::Vec2 ship) {
    if (threat.y - ship.y > underAbove) return threat.x;
    return threat.x + (ship.x >= threat.x ? sideStep : -sideStep);
}

}  // namespace

std::optional<engine::Vec2> aim(const Policy& policy, const Sight& sight, engine::Vec2 ship, const Zone& zone) {
    switch (policy.kind) {
        case PolicyKind::Idle:
        case PolicyKind::Hold:
            return std::nullopt;
        case PolicyKind::Steer:
            if (!sight.nearestSegment) return std::nullopt;
            return engine::Vec2{sight.nearestSegment->x, ship.y};
        case PolicyKind::Hunter:
        case PolicyKind::Chaser: {
            const std::optional<engine::Vec2>& threat = sight.disruptor ? sight.disruptor : sight.nearestSegment;
            if (!threat) return engine::Vec2{ship.x, zone.minY};
            const bool chase = policy.kind == PolicyKind::Chaser;
            return engine::Vec2{chase ? threat->x : huntX(*threat, ship), zone.minY};
        }
        case PolicyKind::Park:
            return engine::Vec2{zone.minX + policy.spot.x * (zone.maxX - zone.minX),
                                zone.minY + policy.spot.y * (zone.maxY - zone.minY)};
    }
    return std::nullopt;
}

bool fingerDown(const Policy& policy) { return policy.kind != PolicyKind::Idle; }

std::vector<Policy> standardPolicies() {
    std::vector<Policy> all{
        {"idle", PolicyKind::Idle, 0, {}},
        {"hold at spawn", PolicyKind::Hold, 0, {}},
        {"steer", PolicyKind::Steer, steerReaction, {}},
        {"hunter 0.2 s", PolicyKind::Hunter, 0.2f, {}},
        {"hunter 0.3 s", PolicyKind::Hunter, 0.3f, {}},
        {"chaser 0.3 s", PolicyKind::Chaser, 0.3f, {}},
    };
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 5; ++column) {
            Policy park;
            park.kind = PolicyKind::Park;
            park.spot = {static_cast<float>(column) / 4, static_cast<float>(row) / 2};
            char name[32];
            std::snprintf(name, sizeof name, "park x%.2f y%.1f", park.spot.x, park.spot.y);
            park.name = name;
            all.push_back(park);
        }
    }
    return all;
}

}  // namespace balance
