/*
 * Handles the buttons of a title panel. of leads from a button to its panel, itStarts begins a
 * game and removes panel and title, and tryNew asks for a view change.
 */
#include "game/frontend/ships/buttonsScript.h"

#include "engine/scene/Scene.h"
#include "game/frontend/ships/MasterMind.h"
#include "game/playfield/SceneVocabulary.h"
#include "game/playfield/gameControler.h"

namespace game {

// gameControl holds the main camera, whose MasterMind component tryNew calls; the object named by
// names::MasterMind is a different lookup, made in itStarts.
void buttonsScript::start() { gameControl = engine::ObjectRef(scene().find(names::MainCamera)); }

void buttonsScript::itStarts() {
    if (engine::Object* master = scene().find(names::MasterMind)) {
        if (auto* controller = master->get<gameControler>()) controller->startGame();
    }
    scene().remove(object());
    // The ship removes itself while a title exists, so the title leaves with the panel.
    if (engine::Object* title = scene().find(names::TitleClone)) scene().remove(*title);
}

void buttonsScript::tryNew() {
    if (auto* views = gameControl.get<MasterMind>()) views->changeView();
}

buttonsScript* buttonsScript::of(engine::Object& button) {
    for (engine::Object* o = &button; o != nullptr; o = o->parent()) {
        if (auto* panel = o->get<buttonsScript>()) return panel;
    }
    return nullptr;
}

}  // namespace game
