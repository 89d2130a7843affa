/*
 * Spawns the ship's shots from touch, Space or pad A. Each frame update first recounts the shots
 * in flight, then either fires while input is held or hands over to tapMode. Both ways end in
 * fireIfReady, which alone checks cadence and shot limit, so callers may ask as often as they
 * like.
 */
#include "game/combat/Shooting.h"

#include "engine/time/Clock.h"
#include "engine/input/Input.h"
#include "engine/storage/Preferences.h"
#include "engine/scene/Scene.h"
#include "game/playfield/SceneVocabulary.h"
#include "game/playfield/GameController.h"

namespace game {

void Shooting::start() { controllerObject = engine::ObjectRef(scene().find(names::MasterMind)); }

void Shooting::update() {
    scene().findAllWithTag(tags::Shot, shotsInFlight);
    // Space and pad A follow the same rule as a finger: held, they keep firing with
    // auto-fire on; with it off each press is one tap.
    const engine::Input& in = input();
    if (autoFireOn()) {
        if (in.touchCount() > 0 || in.fireHeld()) fireIfReady();
    } else {
        tapMode();
        if (in.keyPressed("Space") || in.padPressed("A")) fireIfReady();
    }
}

bool Shooting::autoFireOn() const {
    const GameController* gc = controllerObject.get<GameController>();
    // While nextLevelorHit is set, the stored preference is not consulted.
    if (gc != nullptr && gc->nextLevelorHit) return true;
    std::optional<int> stored = prefs().intValue(prefkeys::AutoFire);
    return !stored || *stored != 0;
}

void Shooting::tapMode() {
    const engine::Input& in = input();
    const float now = time().time();
    if (in.touchCount() > 0 && in.getTouch(0).phase == engine::TouchPhase::Began) {
        touchBeganAt = now;
        return;
    }
    // This holds on every frame until 0.15 s after the touch began, yet a tap fires once: begun at
    // 10.00 and released at 10.05, it sets nextShotAt to 10.20, past the window's end at 10.15.
    if (in.touchCount() == 0 && now - touchBeganAt < cadence) {
        fireIfReady();
    } else if (in.touchCount() >= 2 && in.getTouch(1).phase == engine::TouchPhase::Stationary) {
        fireIfReady();
    }
}

void Shooting::fireIfReady() {
    const float now = time().time();
    if (shotTemplate == nullptr || now <= nextShotAt - clockSlack || static_cast<int>(shotsInFlight.size()) >= maxInFlight) return;
    const engine::Vec3 p = object().position();
    engine::Object& fired = scene().spawn(*shotTemplate, {p.x, p.y + muzzleHeight, 0}, object().transform().rotationZ());
    // Counts the new shot at once, before the next frame's search refreshes the list.
    shotsInFlight.push_back(&fired);
    nextShotAt = now + cadence;
}

}  // namespace game
