// Which ships the ship-select view offers: by stored high score, by the sibling games the
// device reports installed, and what a selection changes in play.
#include <gtest/gtest.h>

#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/Texture.h"
#include "platform/device/DevicePlugins.h"
#include "tests/game/frontend/ships/ShipSelectFixture.h"

namespace {

using skxtest::ShipSelectFixture;

// There is no SetUp here: each test stores its own preferences and device file, and then calls
// open() itself.
class ShipUnlock : public ::testing::Test, public ShipSelectFixture {};

TEST_F(ShipUnlock, HighScoreThresholdsUnlockShipsTwoToFive) {
    // The limits are inclusive: 14999 unlocks nothing and 15000 unlocks ship 2. Ships 3, 4 and 5
    // follow at 35000, 50000 and 100000, and each case keeps the ships of the lower limits.
    struct Case {
        int highScore;
        std::array<bool, 4> ships2to5;
    } cases[] = {{0, {false, false, false, false}},     {14999, {false, false, false, false}},
                 {15000, {true, false, false, false}},  {34999, {true, false, false, false}},
                 {35000, {true, true, false, false}},   {50000, {true, true, true, false}},
                 {99999, {true, true, true, false}},    {100000, {true, true, true, true}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.highScore);
        // This also ends the engine of the case before, so each case starts with ship 0 selected
        // and none of the earlier state.
        storePrefs(c.highScore, 0);
        installApps({ownPackage()});
        open();
        openShipSelect();
        EXPECT_EQ(scene().find("HighScore")->get<ui::Text>()->text, "High Score: " + std::to_string(c.highScore));
        EXPECT_TRUE(ships()->unlocked(0) && ships()->unlocked(1));
        // Only ship 1 is checked, because ship 0 is the selected one and a selected ship's button
        // is not interactable.
        EXPECT_TRUE(interactable(1));
        for (int b = 2; b <= 5; ++b) {
            // The array starts at ship 2, so ship 4 is entry 2.
            const bool open = c.ships2to5[static_cast<std::size_t>(b - 2)];
            EXPECT_EQ(ships()->unlocked(b), open) << "ship " << b;
            EXPECT_EQ(interactable(b), open) << "ship " << b;
            if (!open) {
                const engine::Color colour = scene().find("B" + std::to_string(b))->get<ui::Button>()->stateColor();
                EXPECT_EQ(colour, ships()->lockedColour) << "a locked ship is drawn in notActive";
            }
            // A press of a locked ship (as a tap would make it) selects nothing.
            press("B" + std::to_string(b));
            EXPECT_EQ(ships()->selectedShip, open ? b : 0);
            if (open) {
                // Going back to ship 0 restores the starting point, so the next locked ship can
                // again be expected to leave 0 selected.
                ASSERT_TRUE(press("B0"));
            }
        }
    }
}

TEST_F(ShipUnlock, SiblingShipsFollowTheInstalledGames) {
    struct Case {
        const char* what;
        std::vector<std::string> installed;
        bool pluginReachable;
        // Entry 0 is ship 6 and entry 4 is ship 10, so the games of ships 10 and 8 set entries 4
        // and 2, whatever their order in the installed list. If the list lacks the game's own
        // package, all five are expected unlocked, just as without a plug-in.
        std::array<bool, 5> siblingUnlocked;
    } cases[] = {
        {"none installed", {ownPackage()}, true, {false, false, false, false, false}},
        {"ship 6's game", {ownPackage(), "com.orbel.zapbloom"}, true, {true, false, false, false, false}},
        {"ship 10's and 8's games", {ownPackage(), "com.orbel.glimmerfen", "com.orbel.tumblerock"}, true,
         {false, false, true, false, true}},
        {"own package not reported", {}, true, {true, true, true, true, true}},
        {"no plug-in at all", {ownPackage()}, false, {true, true, true, true, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        installApps(c.installed);
        // This setting is shared by the whole process, so it is made before open() and put back
        // before the checks. A failed ASSERT inside the two helpers returns only from them, so the
        // reset below is still reached.
        platform::device::setPluginsReachable(c.pluginReachable);
        open();
        openShipSelect();
        platform::device::setPluginsReachable(true);
        EXPECT_EQ(ships()->siblingUnlocked, c.siblingUnlocked);
        for (int b = 6; b <= 10; ++b) {
            EXPECT_TRUE(interactable(b)) << "a locked sibling ship can be pressed: it promotes its game";
            EXPECT_EQ(ships()->unlocked(b), c.siblingUnlocked[static_cast<std::size_t>(b - 6)]);
        }
    }
}

// The selected ship's own flag is set too, so once another ship is chosen pressing it
// selects it again instead of promoting a game that is already installed.
TEST_F(ShipUnlock, TheSelectedSiblingShipOfAnInstalledGameStaysSelectable) {
    // High score 0 shows that the score plays no part: ship 8 depends on its game being installed.
    storePrefs(0, 8);
    installApps({ownPackage(), "com.orbel.tumblerock"});
    open();
    openShipSelect();
    EXPECT_EQ(ships()->selectedShip, 8);
    // Ship 8 is entry 2, counting from ship 6.
    EXPECT_TRUE(ships()->siblingUnlocked[2]);
    EXPECT_FALSE(interactable(8)) << "the selected ship's button is not pressed again";
    ASSERT_TRUE(press("B1"));
    EXPECT_TRUE(interactable(8));
    ASSERT_TRUE(press("B8"));
    EXPECT_EQ(panel(), nullptr);
    EXPECT_EQ(ships()->selectedShip, 8);
    EXPECT_EQ(storedShip(), 8);
}

TEST_F(ShipUnlock, AStoredShipAboveTheHighScoreLocksOnceLeft) {
    // Ship 5 needs 100000, so with a score of 0 it is selected without being unlocked.
    storePrefs(0, 5);
    open();
    openShipSelect();
    EXPECT_EQ(ships()->selectedShip, 5) << "the stored selection stands";
    ASSERT_TRUE(press("B1"));
    // Leaving the ship takes away the only thing that kept it available; the press after this must
    // leave ship 1 selected.
    EXPECT_FALSE(interactable(5));
    press("B5");
    EXPECT_EQ(ships()->selectedShip, 1);
}

TEST_F(ShipUnlock, TheChosenShipIsStoredAndFlownInTheNextGame) {
    // 40000 is past the 35000 that ship 3 needs.
    storePrefs(40000, 0);
    open();
    openShipSelect();
    ASSERT_TRUE(press("B3"));
    EXPECT_EQ(storedShip(), 3);
    EXPECT_FALSE(interactable(3));
    EXPECT_TRUE(interactable(0)) << "the ship chosen before can be chosen again";
    // "Ship" is the preview in the view, while "Ship(Clone)" further down is the ship flown in
    // play. Both are recognised by the one-pixel sprites that open() adds under the names ship-0,
    // ship-1 and so on.
    EXPECT_EQ(scene().find("Ship")->get<ui::Image>()->texture->name(), "ship-3") << "the preview follows";
    ASSERT_TRUE(press("Back"));
    frames(2);
    ASSERT_TRUE(press("startGame"));
    // Frames last 1/144 s, so this is two seconds of play.
    frames(144 * 2);  // the first wave is on and the ship placed
    engine::Object* ship = scene().find("Ship(Clone)");
    ASSERT_NE(ship, nullptr);
    EXPECT_EQ(ship->get<engine::SpriteRenderer>()->sprite->name, "ship-3");
}

}  // namespace
