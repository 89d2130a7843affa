#pragma once
// The scripted players of the balance tool. A policy sees the field as a player would (the
// ship, the nearest crawler segment and the disruptor, each as it stood a reaction time
// ago) and says where it wants the ship and whether its finger is down. PlayedGame turns
// that into touches, so the bot plays through the same input the window gives.
#include <optional>
#include <string>
#include <vector>

#include "engine/Math.h"

namespace balance {

enum class PolicyKind {
    Idle,     // no finger at all: the ship stays where it is placed and never fires
    Hold,     // a finger held still from the start: the ship fires from its spawn point
    Steer,    // fires while moving under the segment nearest the ship; ignores the disruptor
    Hunter,   // at the bottom of the zone, hunts the disruptor when there is one, else the
              // nearest segment: under it while it is high enough to be shot, aside of it
              // when it is lower (nothing the ship fires can meet it there)
    Chaser,   // a hunter that goes under the disruptor (or segment) whatever its height
    Park,     // moves to a spot of the zone (a fraction of its width and height) and holds
};

struct Policy {
    std::string name;
    PolicyKind kind = PolicyKind::Idle;
    float reaction = 0;   // seconds between what happens and what the bot sees
    engine::Vec2 spot{};  // Park: 0..1 across the zone (x from minX, y from minY)
};

// What the bot sees in one frame.
struct Sight {
    std::optional<engine::Vec2> nearestSegment;  // the segment nearest the ship
    std::optional<engine::Vec2> disruptor;
};

// The ship's zone as the ship's own scene data sets it.
struct Zone {
    float minX = 0, maxX = 0, minY = 0, maxY = 0;
};

// Where the policy wants the ship, from what it sees; empty keeps the ship where it is.
std::optional<engine::Vec2> aim(const Policy& policy, const Sight& sight, engine::Vec2 ship, const Zone& zone);

// Whether the policy keeps a finger down (and so, with auto-fire, keeps firing).
bool fingerDown(const Policy& policy);

// The policies of a full balance sweep: idle, hold, steer, hunters at 0.2 and 0.3 s and a
// 5 × 3 grid of parking spots.
std::vector<Policy> standardPolicies();

}  // namespace balance
