#include "game/scene/HedgeSeeder.h"

#include "engine/time/Clock.h"
#include "engine/Random.h"
#include "engine/scene/Scene.h"
#include "engine/render/SpriteRenderer.h"
#include "game/playfield/HedgeRow.h"

namespace game {

void HedgeSeeder::start() {
    restLeft_ = rest;
    engine::Vec3 p = object().position();
    p.x = random().range(-HedgeRow::rowHalfWidth, HedgeRow::rowHalfWidth);
    object().setPosition(p);
    startY_ = p.y;
    // Unseen while it waits at the top: resting there it would sit among the top rows like
    // a stray mark. It shows itself once it starts to fall and sow.
    if (auto* look = object().get<engine::SpriteRenderer>()) look->setEnabled(false);
}

void HedgeSeeder::fixedUpdate() {
    if (restLeft_ > 0) {
        restLeft_ -= time().fixedDeltaTime();
        return;
    }
    if (fallSteps_ == 0) {
        if (auto* look = object().get<engine::SpriteRenderer>()) look->setEnabled(true);
    }
    ++fallSteps_;
    engine::Vec3 p = object().position();
    p.y = startY_ - fallPerStep * static_cast<float>(fallSteps_);
    object().setPosition(p);
    if (p.y < bottom) scene().remove(object());
}

}  // namespace game
