#pragma once
// Behaviour of the stand-in templates made in Placeholders.cpp.
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Routine.h"

namespace engine {
class Object;
}

namespace game {

// Ship stand-in: leaves while the title is shown or 0.75 s into a hit.
class ShipStandIn : public engine::ComponentOf<ShipStandIn> {
public:
    void update() override;
};

// Disruptor stand-in: sweeps side to side in the ship's zone for `lifetime` seconds and
// leaves 0.75 s after the player is hit or the ship is gone.
class DisruptorStandIn : public engine::ComponentOf<DisruptorStandIn> {
public:
    float speed = 8;
    float lifetime = 6;
    void fixedUpdate() override;

private:
    float age_ = 0;
    float quietSince_ = -1;
};

// Lives message stand-in: shows the lives left for a while, then removes itself.
class LivesMessageStandIn : public engine::ComponentOf<LivesMessageStandIn> {
public:
    float hold = 2;
    void start() override;

private:
    engine::Task<void> run();
};

// Continue panel stand-in: ends the game when no choice is made within `timeout` seconds.
class ContinueStandIn : public engine::ComponentOf<ContinueStandIn> {
public:
    float timeout = 15;
    void start() override;

private:
    engine::Task<void> run();
};

// Crawler contacts: a moving head that meets a hedge or another head on its row drops a
// row (the other head reverses); a RoboNuke's head adds two hits to every hedge it touches.
class CrawlerContacts : public engine::ComponentOf<CrawlerContacts> {
public:
    engine::Vec2 halfSize{0.5f, 0.5f};
    void start() override;
    void update() override;

private:
    engine::Vec3 lastPos_{};
    std::vector<engine::Object*> scratch_;
};

}  // namespace game
