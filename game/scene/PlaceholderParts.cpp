/*
 * Ends a game through the scene's controller one frame after its object starts, then removes that
 * object, whether or not a controller was found.
 */
#include "game/scene/PlaceholderParts.h"

#include <string>

#include "engine/Clock.h"
#include "engine/Engine.h"
#include "engine/Scene.h"
#include "engine/SpriteRenderer.h"
#include "game/playfield/SceneVocabulary.h"
#include "game/playfield/gameControler.h"

namespace game {
namespace {

gameControler* controllerOf(const engine::Scene& scene) {
    engine::Object* master = scene.find(names::MasterMind);
    return master != nullptr ? master->get<gameControler>() : nullptr;
}

}  // namespace

void ContinueStandIn::start() { engine().startRoutine(*this, run()); }

engine::Task<void> ContinueStandIn::run() {
    // Yields once, so GameOv() runs a frame later and not inside start().
    co_await engine::nextFrame();
    if (gameControler* gc = controllerOf(scene())) gc->GameOv();
    scene().remove(object());
}

}  // namespace game
