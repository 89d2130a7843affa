#include "game/frontend/GameOverCaption.h"

#include "engine/scene/Scene.h"
#include "engine/render/SpriteRenderer.h"
#include "game/playfield/SceneVocabulary.h"
#include "game/playfield/GameController.h"

namespace game {
namespace {

engine::TextRenderer* childText(engine::Object& parent, const std::string& name) {
    for (engine::Object* child : parent.children()) {
        if (child->name() == name) return child->get<engine::TextRenderer>();
    }
    return nullptr;
}

}  // namespace

void GameOverCaption::start() {
    engine::Object* master = scene().find(names::MasterMind);
    const GameController* gc = master != nullptr ? master->get<GameController>() : nullptr;
    // A finished game leaves the controller in its title loop with the third hit counted;
    // a view that has not played yet starts there with no hit.
    if (gc == nullptr || !gc->gameOver || gc->hit < 3) return;
    if (engine::TextRenderer* headline = childText(object(), headlineName)) headline->text = "GAME OVER";
    if (engine::TextRenderer* line = childText(object(), scoreName)) line->text = "SCORE " + std::to_string(gc->score);
}

}  // namespace game
