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
}

void HedgeSeeder::fixedUpdate() {
    if (restLeft_ > 0) {
        restLeft_ -= time().fixedDeltaTime();
        return;
    }
    engine::Vec3 p = object().position();
    p.y -= speed * time().fixedDeltaTime();
    object().setPosition(p);
    if (p.y < bottom) scene().remove(object());
}

}  // namespace game
