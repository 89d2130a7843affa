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

void LivesMessageStandIn::start() {
    const gameControler* gc = controllerOf(scene());
    int left = 3 - (gc != nullptr ? gc->hit : 0);
    if (auto* text = object().get<engine::TextRenderer>()) {
        text->text = std::to_string(left) + (left > 1 ? " Lives left" : " Life left");
    }
    engine().startRoutine(*this, run());
}

engine::Task<void> LivesMessageStandIn::run() {
    co_await engine::waitGameSeconds(hold);
    scene().remove(object());
}

void ContinueStandIn::start() { engine().startRoutine(*this, run()); }

engine::Task<void> ContinueStandIn::run() {
    co_await engine::nextFrame();
    if (gameControler* gc = controllerOf(scene())) gc->GameOv();
    scene().remove(object());
}

}  // namespace game
