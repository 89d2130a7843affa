#include "bench/balance/Policy.h"

#include <cstdio>

namespace balance {
namespace {

constexpr float steerReaction = 0.2f;

}  // namespace

std::optional<engine::Vec2> aim(const Policy& policy, const Sight& sight, engine::Vec2 ship, const Zone& zone) {
    switch (policy.kind) {
        case PolicyKind::Idle:
        case PolicyKind::Hold:
            return std::nullopt;
        case PolicyKind::Steer:
            if (!sight.nearestSegment) return std::nullopt;
            return engine::Vec2{sight.nearestSegment->x, ship.y};
        case PolicyKind::Hunter: {
            const std::optional<engine::Vec2>& target = sight.disruptor ? sight.disruptor : sight.nearestSegment;
            return engine::Vec2{target ? target->x : ship.x, zone.minY};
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
    };
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 5; ++column) {
            Policy park;
            park.kind = PolicyKind::Park;
            park.spot = {static_cast<float>(column) / 4, static_cast<float>(row) / 2};
            char name[32];
            std::snprintf(name, sizeof name, "park %.2f,%.1f", park.spot.x, park.spot.y);
            park.name = name;
            all.push_back(park);
        }
    }
    return all;
}

}  // namespace balance
