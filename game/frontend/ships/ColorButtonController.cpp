/*
 * Runs the ship-select view: it restores the stored choice, paints the buttons to match what is
 * locked, and turns a press into a selection or a sibling game's promotion. The high score is read
 * once at the start and decides the score ships, while the sibling flags can be set later by
 * repeating enable(). A new selection is painted, previewed and stored in one go, so the view and
 * the preferences agree.
 */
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
    highScore = best.value();
    if (auto* text = highScoreText.get<ui::Text>()) text->text = "High Score: " + std::to_string(highScore);
    if (std::optional<int> stored = storedShip(prefs())) {
        selectedShip = *stored;
    } else {
        // selectedShip keeps its initial 0 here, and the store is given the same value.
        prefs().setInt(prefkeys::Ship, 0);
    }
    // The order counts: disable() may paint the stored ship as locked, and paintSelected() must
    // follow to give it the available colour. enable() can come last because it leaves
    // interactable alone.
    disable();
    paintSelected(selectedShip);
    showPreview();
    enable();
}

void ColorButtonController::findParts() {
    for (int b = 0; b < shipCount; ++b) {
        shipButtons[static_cast<std::size_t>(b)] = engine::ObjectRef(ui::findDescendant(object(), "B" + std::to_string(b)));
    }
    highScoreText = engine::ObjectRef(ui::findDescendant(object(), "HighScore"));
    preview = engine::ObjectRef(ui::findDescendant(object(), "Ship"));
}

void ColorButtonController::pressShip(int b) {
    if (b < 0 || b >= shipCount) return;
    // Ships 0 to 5 pass without a score test here; paintLocked() has switched off the buttons of
    // those the score has not reached. A sibling ship is chosen by its flag.
    if (b < firstSiblingShip) {
        selectShip(b);
    } else if (siblingUnlocked[static_cast<std::size_t>(siblingOf(b))]) {
        selectShip(b);
    } else {
        openPromotion(siblingOf(b));
    }
}

void ColorButtonController::backToGame() {
    if (engine::Object* camera = scene().find(names::MainCamera)) {
        if (auto* views = camera->get<ViewSwitcher>()) views->changeView();
    }
}

void ColorButtonController::selectShip(int st) {
    if (scene().findWithTag(tags::Sales) != nullptr || st < 0 || st >= shipCount) return;
    const int previous = selectedShip;
    // The old button is released before the new one is painted, so if both are the same ship it
    // still ends up switched off as the selected one.
    if (ui::Button* current = button(previous)) current->interactable = true;
    // A stored selection may name a ship this high score has not reached (an older or edited
    // store): once left, it locks like any other.
    if (lockedHere(previous)) paintLocked(previous);
    selectedShip = st;
    paintSelected(st);
    showPreview();
    prefs().setInt(prefkeys::Ship, st);
    prefs().flush();
}

void ColorButtonController::openPromotion(int st) {
    if (scene().findWithTag(tags::Sales) != nullptr || promotionPanel == nullptr) return;
    // Under the view, so the panel goes with it whatever closes the view.
    engine::Object& panel = scene().spawn(*promotionPanel, object().position(), object().transform().rotationZ(), &object());
    // The state goes to the spawned copy, since the template is const and shared by every panel
    // made from it.
    if (auto* promotion = panel.get<NewSales>()) promotion->setState(st);
}

void ColorButtonController::disable() {
    for (int b = 0; b < shipCount; ++b) {
        if (lockedHere(b)) paintLocked(b);
    }
}

bool ColorButtonController::lockedHere(int ship) const {
    if (ship < firstScoreShip || ship >= shipCount) return false;
    // Ship 2 reads entry 0: a score of 14999 still locks it, 15000 does not.
    if (ship < firstSiblingShip) return highScore <= lockedWhileAtMost[static_cast<std::size_t>(ship - firstScoreShip)];
    // Package ids run the opposite way to siblingOf(): ship 6 has flag 0 but id 5, ship 10 has
    // flag 4 but id 1.
    return siblingPackageIds[static_cast<std::size_t>(shipCount - ship)].empty();
}

void ColorButtonController::enable() {
    // The running game must itself be installed, so a "no" for its own package means the answers
    // tell nothing about the siblings. Every named sibling ship is then unlocked.
    const bool ownReported = apps.isInstalled(platform::packageId());
    for (int b = firstSiblingShip; b < shipCount; ++b) {
        const std::string& id = siblingPackageIds[static_cast<std::size_t>(shipCount - b)];
        if (id.empty()) continue;
        // Also for the selected ship: its flag decides what pressing it does once another
        // ship is chosen, and an installed game's ship must select, not promote the game.
        if (!ownReported || apps.isInstalled(id)) {
            siblingUnlocked[static_cast<std::size_t>(siblingOf(b))] = true;
            paintUnlocked(b);
        }
    }
}

// Not the plain opposite of lockedHere(): a named sibling game that was not found is neither
// locked there nor unlocked here, and its button stays pressable to open the promotion.
bool ColorButtonController::unlocked(int ship) const {
    if (ship < 0 || ship >= shipCount) return false;
    if (ship < firstScoreShip) return true;
    if (ship < firstSiblingShip) return highScore > lockedWhileAtMost[static_cast<std::size_t>(ship - firstScoreShip)];
    return siblingUnlocked[static_cast<std::size_t>(siblingOf(ship))];
}

ui::Button* ColorButtonController::button(int ship) const {
    if (ship < 0 || ship >= shipCount) return nullptr;
    return shipButtons[static_cast<std::size_t>(ship)].get<ui::Button>();
}

void ColorButtonController::paintLocked(int ship) {
    ui::Button* b = button(ship);
    if (b == nullptr) return;
    b->interactable = false;
    b->disabledColor = lockedColour;
    if (engine::Object* art = ui::findDescendant(b->object(), "Art")) {
        if (auto* image = art->get<ui::Image>()) image->color.a = lockedArtAlpha;
    }
}

void ColorButtonController::paintSelected(int ship) {
    ui::Button* b = button(ship);
    if (b == nullptr) return;
    b->interactable = false;
    b->disabledColor = availableColour;
}

// interactable is untouched, so the selected ship's button stays off; setting both colours lets it
// look the same in either state.
void ColorButtonController::paintUnlocked(int ship) {
    ui::Button* b = button(ship);
    if (b == nullptr) return;
    b->normalColor = availableColour;
    b->disabledColor = availableColour;
}

void ColorButtonController::showPreview() {
    auto* image = preview.get<ui::Image>();
    if (image == nullptr || selectedShip < 0 || selectedShip >= shipCount) return;
    image->texture = shipArt[static_cast<std::size_t>(selectedShip)];
}

}  // namespace game
