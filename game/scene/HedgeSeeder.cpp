#include "game/scene/HedgeSeeder.h"

#include "engine/Clock.h"
#include "engine/Random.h"
#include "engine/Scene.h"
#include "game/playfield/spawnshroom.h"

namespace game {

void HedgeSeeder::start() {
    restLeft_ = rest;
    engine::Vec3 p = object().position();
    p.x = random().range(-spawnshroom::rowHalfWidth, spawnshroom::rowHalfWidth);
    object().setPosition(p);
    startY_ = p.y;
}

void HedgeSeeder::fixedUpdate() {
    if (restLeft_ > 0) {
        restLeft_ -= time().fixedDeltaTime();
        return;
    }
    ++fallSteps_;
    engine::Vec3 p = object().position();
    p.y = startY_ - fallPerStep * static_cast<float>(fallSteps_);
    object().setPosition(p);
    if (p.y < bottom) scene().remove(object());
}

}  // namespace game
