#include "game/combat/Shot.h"

#include "engine/audio/AudioSource.h"
#include "engine/time/Clock.h"
#include "engine/scene/Scene.h"
#include "game/combat/Contacts.h"
#include "game/playfield/GamePrefs.h"
#include "game/playfield/SceneVocabulary.h"
#include "game/playfield/GameController.h"

namespace game {
namespace {

constexpr float aimAhead = 20;  // the shot heads for a point this far above itself

}  // namespace

void Shot::start() {
    controllerObject = engine::ObjectRef(scene().find(names::MasterMind));
    auto* sound = object().get<engine::AudioSource>();
    applyMasterVolume(sound, prefs());
    if (sound != nullptr) sound->play();  // the firing sound
}

void Shot::update() {
    const GameController* gc = controllerObject.get<GameController>();
    if (gc != nullptr && gc->nextLevelorHit) {
        scene().remove(object());
        return;
    }
    engine::Vec3 p = object().position();
    p = engine::moveTowards(p, {p.x, p.y + aimAhead, p.z}, speed * time().deltaTime());
    object().setPosition(p);
    if (p.y >= topY) {
        // The last stretch of the way is tested before the shot leaves, as every other is.
        if (auto* contacts = object().get<Contacts>()) contacts->pass();
        scene().remove(object());
    }
}

}  // namespace game
