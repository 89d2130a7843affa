/*
 * Copies the controller's hit count each frame and takes away icons by name, skipping one that is
 * already gone.
 */
#include "game/hud/SpareLifeIcons.h"

#include "engine/Engine.h"
#include "game/playfield/SceneVocabulary.h"
#include "game/playfield/GameController.h"

namespace game {
namespace {

void removeNamed(engine::Scene& scene, std::string_view name) {
    if (engine::Object* o = scene.find(name)) scene.remove(*o);
}

}  // namespace

void SpareLifeIcons::start() {
    if (engine::Object* master = scene().find(names::MasterMind)) controllerObject = master->ref();
}

void SpareLifeIcons::update() {
    const GameController* gc = controllerObject.get<GameController>();
    if (gc == nullptr) return;
    hit = gc->hit;
    // Tested with >=, so a count that jumps from 0 to 2 between frames still removes both icons.
    if (hit >= 1) removeNamed(scene(), names::Life1);
    if (hit >= 2) removeNamed(scene(), names::Life2);
    if (hit == 3) scene().remove(object());
}

}  // namespace game
