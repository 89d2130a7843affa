/*
 * Steers the disruptor in fixed steps. Each step first checks whether play has stopped; if not, it
 * buzzes when due, shows the current scheme's look, turns the speeds at the limits or toward the
 * ship, and then moves. The scaling by wave is applied to the move and not stored in the speeds,
 * so a bounce works with unscaled values.
 */
#include "game/combat/Disruptor.h"

#include "engine/audio/AudioSource.h"
#include "engine/time/Clock.h"
#include "engine/scene/Scene.h"
#include "engine/render/SpriteRenderer.h"
#include "game/playfield/GamePrefs.h"
#include "game/playfield/SceneVocabulary.h"
#include "game/playfield/GameController.h"

namespace game {

float disruptorWaveFactor(int x) {
    constexpr std::array<float, 5> early{0.5f, 0.6f, 0.7f, 0.8f, 0.9f};
    if (x >= 1 && x <= static_cast<int>(early.size())) return early[static_cast<std::size_t>(x - 1)];
    return 1.0f;
}

void Disruptor::start() {
    player = engine::ObjectRef(scene().findWithTag(tags::Player));
    controllerObject = engine::ObjectRef(scene().find(names::MasterMind));
    source = object().get<engine::AudioSource>();
    renderer_ = object().get<engine::SpriteRenderer>();
    applyMasterVolume(source, prefs());
}

void Disruptor::fixedUpdate() {
    const GameController* gc = controller();
    if ((gc != nullptr && gc->nextLevelorHit) || scene().find(names::ShipClone) == nullptr) {
        // updateTime stands still while play is stopped, so the delay runs from the last live
        // step: stopped after 10.0, it goes once time passes 10.75.
        if (time().time() > updateTime + removalDelay) scene().remove(object());
        return;
    }
    if (++ttime > buzzEvery - 1) {
        if (source != nullptr) source->play();
        ttime = 0;
    }
    updateTime = time().time();
    showScheme(gc);
    bounce();
    mod = disruptorWaveFactor(gc != nullptr ? gc->x : 0);
    const engine::Vec3 p = object().position();
    object().setPosition({p.x + speedX * mod, p.y + speedY * mod, 0});
}

void Disruptor::showScheme(const GameController* gc) {
    if (renderer_ == nullptr) return;
    const std::array<const engine::Sprite*, 4> looks{head0, head1, head2, head3};
    const engine::Sprite* look = looks[static_cast<std::size_t>(schemeSlot(gc != nullptr ? gc->scheme() : 0))];
    if (look != nullptr) renderer_->sprite = look;
}

void Disruptor::bounce() {
    const engine::Vec3 p = object().position();
    // Without a ship to aim at only the outer limits turn it.
    const engine::Object* ship = player.get();
    const bool aimed = ship != nullptr;
    const engine::Vec3 s = aimed ? ship->position() : engine::Vec3{};
    // The sign of speedY is part of each case; without it the disruptor would flip at every step
    // spent beyond a limit. At y = -11 and rising, with the ship at -15, it turns down.
    const bool turnY = (p.y > top && speedY > 0) || (p.y < bottom && speedY < 0) ||
                       (aimed && p.y > middle && s.y < middle && speedY > 0) ||
                       (aimed && p.y < middle && s.y > middle && speedY < 0);
    if (turnY) {
        speedY = -speedY;
        if (aimed && s.x > p.x) speedX = baseSpeed;
        if (aimed && s.x < p.x) speedX = -baseSpeed;
    }
    // Tested after speedX may have been aimed above, so a disruptor already sent back inward is
    // not reversed again.
    if ((p.x > side && speedX > 0) || (p.x < -side && speedX < 0)) {
        speedX = -speedX;
        if (aimed && s.y > p.y) speedY = 0.5f * baseSpeed;
        if (aimed && s.y < p.y) speedY = -0.5f * baseSpeed;
    }
}

GameController* Disruptor::controller() const { return controllerObject.get<GameController>(); }

}  // namespace game
