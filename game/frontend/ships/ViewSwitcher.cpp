/*
 * Swaps the game view and the ship-select view in the scene. Whether an object tagged ShipSelector
 * exists decides the direction, so the scene itself records which view is up. Both views are
 * spawned at the same position with the switcher's own rotation.
 */
#include "game/frontend/ships/ViewSwitcher.h"

#include <vector>

#include "engine/Engine.h"
#include "engine/scene/Scene.h"
#include "game/playfield/SceneVocabulary.h"

namespace game {
namespace {

constexpr int targetFrameRate = 144;

}  // namespace

void ViewSwitcher::start() {
    if (gameView != nullptr) scene().spawn(*gameView, position, object().transform().rotationZ());
    engine().setTargetFrameRate(targetFrameRate);
}

void ViewSwitcher::changeView() {
    if (scene().findWithTag(tags::ShipSelector) == nullptr) {
        // The title loop's pieces live beside the view, not in it: they go one by one.
        removeFirstWithTag(tags::DasGame);
        removeFirstWithTag(tags::Lives);
        removeFirstWithTag(tags::Machine);
        removeFirstWithTag(tags::Buttons);
        if (engine::Object* title = scene().find(names::TitleClone)) scene().remove(*title);
        // Walls, heads and tails are cleared in every copy, whereas the tags above lose only their
        // first match.
        removeAllWithTag(tags::Wall);
        removeAllWithTag(tags::Head);
        removeAllWithTag(tags::Tail);
        shipSelectPending = true;
    } else {
        removeFirstWithTag(tags::ShipSelector);
        if (gameView != nullptr) scene().spawn(*gameView, position, object().transform().rotationZ());
    }
    // Leaving the game view sets the flag just above, so the selector is spawned in the same call.
    // The flag is cleared even when no selector template is set.
    if (shipSelectPending) {
        if (shipSelectView != nullptr) scene().spawn(*shipSelectView, position, object().transform().rotationZ());
        shipSelectPending = false;
    }
}

void ViewSwitcher::removeFirstWithTag(std::string_view tag) {
    if (engine::Object* o = scene().findWithTag(tag)) scene().remove(*o);
}

void ViewSwitcher::removeAllWithTag(std::string_view tag) {
    for (engine::Object* o : scene().findAllWithTag(tag)) scene().remove(*o);
}

}  // namespace game
