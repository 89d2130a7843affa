#include "game/frontend/ships/ColorButtonController.h"

#include <string>

#include "engine/scene/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/frontend/ships/ViewSwitcher.h"
#include "game/frontend/ships/NewSales.h"
#include "game/playfield/GamePrefs.h"
#include "platform/system/AppInfo.h"

namespace game {
namespace {

// Alpha of a locked ship's art, so the ship reads as out of reach under its colour.
constexpr float lockedArtAlpha = 0.35f;

}  // namespace

void ColorButtonController::start() {
    findParts();
    BestScore best(prefs());
    best.storeZeroWhenMissing();
    hs = best.value();
    if (auto* text = highScore.get<ui::Text>()) text->text = "High Score: " + std::to_string(hs);
    if (std::optional<int> stored = storedShip(prefs())) {
        shipSprite = *stored;
    } else {
        prefs().setInt(prefkeys::Ship, 0);
    }
    disable();
    paintSelected(shipSprite);
    showPreview();
    enable();
}

void ColorButtonController::findParts() {
    for (int b = 0; b < shipCount; ++b) {
        Buttons[static_cast<std::size_t>(b)] = engine::ObjectRef(ui::findDescendant(object(), "B" + std::to_string(b)));
    }
    highScore = engine::ObjectRef(ui::findDescendant(object(), "HighScore"));
    Ship = engine::ObjectRef(ui::findDescendant(object(), "Ship"));
}

void ColorButtonController::pressShip(int b) {
    if (b < 0 || b >= shipCount) return;
    if (b < firstSiblingShip) {
        changeState(b);
    } else if (activeSale[static_cast<std::size_t>(siblingOf(b))]) {
        changeState(b);
    } else {
        sale(siblingOf(b));
    }
}

void ColorButtonController::closeApp() {
    if (engine::Object* camera = scene().find(names::MainCamera)) {
        if (auto* views = camera->get<ViewSwitcher>()) views->changeView();
    }
}

void ColorButtonController::changeState(int st) {
    if (scene().findWithTag(tags::Sales) != nullptr || st < 0 || st >= shipCount) return;
    const int previous = shipSprite;
    if (ui::Button* current = button(previous)) current->interactable = true;
    // A stored selection may name a ship this high score has not reached (an older or edited
    // store): once left, it locks like any other.
    if (lockedHere(previous)) paintLocked(previous);
    shipSprite = st;
    paintSelected(st);
    showPreview();
    prefs().setInt(prefkeys::Ship, st);
    prefs().flush();
}

void ColorButtonController::sale(int st) {
    if (scene().findWithTag(tags::Sales) != nullptr || salesPannel == nullptr) return;
    // Under the view, so the panel goes with it whatever closes the view.
    engine::Object& panel = scene().spawn(*salesPannel, object().position(), object().transform().rotationZ(), &object());
    if (auto* promotion = panel.get<NewSales>()) promotion->setState(st);
}

void ColorButtonController::disable() {
    for (int b = 0; b < shipCount; ++b) {
        if (lockedHere(b)) paintLocked(b);
    }
}

bool ColorButtonController::lockedHere(int ship) const {
    if (ship < firstScoreShip || ship >= shipCount) return false;
    if (ship < firstSiblingShip) return hs <= lockedWhileAtMost[static_cast<std::size_t>(ship - firstScoreShip)];
    return orbelAppsID[static_cast<std::size_t>(shipCount - ship)].empty();
}

void ColorButtonController::enable() {
    const bool ownReported = apps.CheckApps(platform::packageId());
    for (int b = firstSiblingShip; b < shipCount; ++b) {
        const std::string& id = orbelAppsID[static_cast<std::size_t>(shipCount - b)];
        if (id.empty()) continue;
        // Also for the selected ship: its flag decides what pressing it does once another
        // ship is chosen, and an installed game's ship must select, not promote the game.
        if (!ownReported || apps.CheckApps(id)) {
            activeSale[static_cast<std::size_t>(siblingOf(b))] = true;
            paintUnlocked(b);
        }
    }
}

bool ColorButtonController::unlocked(int ship) const {
    if (ship < 0 || ship >= shipCount) return false;
    if (ship < firstScoreShip) return true;
    if (ship < firstSiblingShip) return hs > lockedWhileAtMost[static_cast<std::size_t>(ship - firstScoreShip)];
    return activeSale[static_cast<std::size_t>(siblingOf(ship))];
}

ui::Button* ColorButtonController::button(int ship) const {
    if (ship < 0 || ship >= shipCount) return nullptr;
    return Buttons[static_cast<std::size_t>(ship)].get<ui::Button>();
}

void ColorButtonController::paintLocked(int ship) {
    ui::Button* b = button(ship);
    if (b == nullptr) return;
    b->interactable = false;
    b->disabledColor = notActive;
    if (engine::Object* art = ui::findDescendant(b->object(), "Art")) {
        if (auto* image = art->get<ui::Image>()) image->color.a = lockedArtAlpha;
    }
}

void ColorButtonController::paintSelected(int ship) {
    ui::Button* b = button(ship);
    if (b == nullptr) return;
    b->interactable = false;
    b->disabledColor = active;
}

void ColorButtonController::paintUnlocked(int ship) {
    ui::Button* b = button(ship);
    if (b == nullptr) return;
    b->normalColor = active;
    b->disabledColor = active;
}

void ColorButtonController::showPreview() {
    auto* image = Ship.get<ui::Image>();
    if (image == nullptr || shipSprite < 0 || shipSprite >= shipCount) return;
    image->texture = ships[static_cast<std::size_t>(shipSprite)];
}

}  // namespace game
