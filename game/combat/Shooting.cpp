#include "game/combat/Shooting.h"

#include "engine/time/Clock.h"
#include "engine/input/Input.h"
#include "engine/storage/Preferences.h"
#include "engine/scene/Scene.h"
#include "game/playfield/SceneVocabulary.h"
#include "game/playfield/GameController.h"

namespace game {

void Shooting::start() { gameControl = engine::ObjectRef(scene().find(names::MasterMind)); }

void Shooting::update() {
    scene().findAllWithTag(tags::Shot, existingShots);
    // Space and pad A follow the same rule as a finger: held, they keep firing with
    // auto-fire on; with it off each press is one tap.
    const engine::Input& in = input();
    if (autoFireOn()) {
        if (in.touchCount() > 0 || in.fireHeld()) shootHer();
    } else {
        tapMode();
        if (in.keyPressed("Space") || in.padPressed("A")) shootHer();
    }
}

bool Shooting::autoFireOn() const {
    const GameController* gc = gameControl.get<GameController>();
    if (gc != nullptr && gc->nextLevelorHit) return true;
    std::optional<int> stored = prefs().intValue(prefkeys::AutoFire);
    return !stored || *stored != 0;
}

void Shooting::tapMode() {
    const engine::Input& in = input();
    const float now = time().time();
    if (in.touchCount() > 0 && in.getTouch(0).phase == engine::TouchPhase::Began) {
        theTime = now;
        return;
    }
    if (in.touchCount() == 0 && now - theTime < cadence) {
        shootHer();
    } else if (in.touchCount() >= 2 && in.getTouch(1).phase == engine::TouchPhase::Stationary) {
        shootHer();
    }
}

void Shooting::shootHer() {
    const float now = time().time();
    if (shot == nullptr || now <= shotTime - clockSlack || static_cast<int>(existingShots.size()) >= maxInFlight) return;
    const engine::Vec3 p = object().position();
    engine::Object& fired = scene().spawn(*shot, {p.x, p.y + muzzleHeight, 0}, object().transform().rotationZ());
    existingShots.push_back(&fired);
    shotTime = now + cadence;
}

}  // namespace game
