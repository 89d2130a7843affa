#pragma once
// The ship-select view (tag "shipSelector"): eleven ship buttons "B0" … "B10", a preview
// "Ship" of the selected ship and the text "HighScore". Ships 0 and 1 are always there,
// 2 … 5 open up with the stored high score, and 6 … 10 with the sibling games installed on
// the device; a locked sibling ship opens the promotion panel for its game instead.
#include <array>
#include <memory>
#include <string>

#include "engine/scene/Component.h"
#include "engine/Math.h"
#include "engine/scene/ObjectRef.h"
#include "game/frontend/ships/InstalledApps.h"
#include "game/frontend/ships/SiblingGames.h"
#include "game/playfield/SceneVocabulary.h"

namespace ui {
class Button;
class Texture;
}  // namespace ui

namespace game {

class ColorButtonController : public engine::ComponentOf<ColorButtonController> {
public:
    // The first sibling ship, and the high score each score ship needs to exceed (ships 2 … 5).
    static constexpr int firstSiblingShip = 6;
    static constexpr std::array<int, 4> lockedWhileAtMost{14999, 34999, 49999, 99999};
    static constexpr int firstScoreShip = 2;

    std::array<engine::ObjectRef, shipCount> shipButtons{};  // "B0" … "B10", found when created
    std::array<std::shared_ptr<ui::Texture>, shipCount> shipArt{};
    engine::ObjectRef highScoreText;                 // "HighScore", found when created
    const engine::Object* promotionPanel = nullptr;  // template of the promotion panel
    int highScore = 0;
    std::array<bool, siblingCount> siblingUnlocked{};    // sibling ships 6 … 10 unlocked
    engine::Color availableColour{64 / 255.0f, 128 / 255.0f, 64 / 255.0f, 1};
    engine::Color lockedColour{128 / 255.0f, 64 / 255.0f, 64 / 255.0f, 128 / 255.0f};
    engine::ObjectRef preview;  // "Ship", the preview, found when created
    int selectedShip = 0;
    InstalledApps apps;
    // Index 0 this game's title token (not consulted); 1 … 5 the sibling games' package ids,
    // ship b asking for index 11 − b. An empty id is a game the settings do not name.
    std::array<std::string, siblingCount + 1> siblingPackageIds{"SKITTERAX"};

    void start() override;

    // The handler of ship button b (B0 … B10).
    void pressShip(int b);
    // Back to the game view.
    void backToGame();
    // Repeats the sibling test (a game may have been installed meanwhile).
    void recheck() { enable(); }
    // Selects ship st, unless the promotion panel is open.
    void selectShip(int st);
    // Opens the promotion panel for sibling game st (0 … 4), unless one is open.
    void openPromotion(int st);
    // Locks the score ships the high score has not reached and the unnamed sibling games.
    void disable();
    // Unlocks the sibling ships whose game is installed (all, when the device does not
    // report this game itself). Nothing is locked again here.
    void enable();

    bool unlocked(int ship) const;
    static int siblingOf(int ship) { return ship - firstSiblingShip; }

private:
    // Locked by the high score, or a sibling ship whose game the settings do not name.
    bool lockedHere(int ship) const;
    ui::Button* button(int ship) const;
    void paintLocked(int ship);
    void paintSelected(int ship);
    void paintUnlocked(int ship);
    void showPreview();
    void findParts();
};

}  // namespace game
