/*
 * Carries out the title panel's two actions. A button finds its panel through of; startGame then
 * starts the controller and clears the title, while showShipSelect uses the camera reference that
 * start stored.
 */
#include "game/frontend/ships/TitleButtons.h"

#include "engine/scene/Scene.h"
#include "game/frontend/ships/ViewSwitcher.h"
#include "game/playfield/SceneVocabulary.h"
#include "game/playfield/GameController.h"

namespace game {

void TitleButtons::start() { cameraObject = engine::ObjectRef(scene().find(names::MainCamera)); }

void TitleButtons::startGame() {
    if (engine::Object* master = scene().find(names::MasterMind)) {
        if (auto* controller = master->get<GameController>()) controller->startGame();
    }
    scene().remove(object());
    // The ship removes itself while a title exists, so the title leaves with the panel.
    if (engine::Object* title = scene().find(names::TitleClone)) scene().remove(*title);
}

void TitleButtons::showShipSelect() {
    if (auto* views = cameraObject.get<ViewSwitcher>()) views->changeView();
}

TitleButtons* TitleButtons::of(engine::Object& button) {
    // The search begins at the button itself and climbs, so the nearest panel wins.
    for (engine::Object* o = &button; o != nullptr; o = o->parent()) {
        if (auto* panel = o->get<TitleButtons>()) return panel;
    }
    return nullptr;
}

}  // namespace game
