// The sibling games' settings asset: what a missing or broken one leaves locked, and the
// shipped one.
#include <gtest/gtest.h>

#include <fstream>

#include "game/frontend/ships/SiblingGames.h"
#include "platform/Log.h"
#include "platform/files/Paths.h"
#include "tests/game/frontend/ships/ShipSelectFixture.h"

namespace {

using game::SiblingGames;
using skxtest::ShipSelectFixture;

// Checks the settings that tie the sibling games to their ships, first through the loader alone
// and then through the ship selection screen. The builder here makes a complete entry, which the
// table cases pass as it is, strip of a key or give a bad value. A log capture is created before
// each parse or load, so the messages it holds belong to that case. The screen test writes its
// asset to disk and points the asset path at it before the view opens.
nlohmann::json game(const char* title, const char* packageId) {
    return {{"title", title}, {"packageId", packageId}, {"icon", "Siblings/X"}, {"store", "https://a.example/"},
            {"trailer", "https://b.example/"}};
}

TEST(SiblingGamesAsset, TheShippedAssetNamesFiveGamesAndBothPromotionLinks) {
    platform::LogCapture log;
    SiblingGames s = SiblingGames::load();
    for (const auto& g : s.games) {
        ASSERT_TRUE(g);
        EXPECT_TRUE(game::validPackageId(g->packageId)) << g->packageId;
        EXPECT_EQ(g->store.rfind("https://", 0), 0u);
        EXPECT_EQ(g->trailer.rfind("https://", 0), 0u);
    }
    EXPECT_FALSE(s.editionLink.empty());
    EXPECT_FALSE(s.siblingLink.empty());
    EXPECT_TRUE(log.lines().empty());
}

TEST(SiblingGamesAsset, BadEntriesLeaveTheirGameUnconfiguredWithALogLine) {
    nlohmann::json noPackage = game("B", "com.orbel.b");
    // The key is taken out, not emptied; an empty id is the last entry of the case with invalid
    // ids.
    noPackage.erase("packageId");
    nlohmann::json wrongType = game("C", "com.orbel.c");
    wrongType["store"] = 7;
    struct Case {
        const char* what;
        nlohmann::json doc;
        // Expected presence by position in the list. An empty initialiser means five times false.
        std::array<bool, 5> configured;
        // Entry numbers in the messages count from 0, so "sibling 1" is the second game.
        const char* logged;
    } cases[] = {
        {"not an object", nlohmann::json::array(), {}, "no \"siblings\" list"},
        {"siblings not a list", {{"siblings", "x"}}, {}, "no \"siblings\" list"},
        {"missing package id",
         {{"siblings", {game("A", "com.orbel.a"), noPackage, game("C", "com.orbel.c"), game("D", "d"), game("E", "e.f")}}},
         {true, false, true, true, true},
         "sibling 1 needs a \"packageId\""},
        {"package ids that are not ids",
         {{"siblings", {game("A", "com..a"), game("B", "com.orbel b"), game("C", ".c"), game("D", "d;rm"), game("E", "")}}},
         {},
         "its ship stays locked"},
        {"a link of the wrong type",
         {{"siblings", {game("A", "a"), game("B", "b"), wrongType, game("D", "d"), game("E", "e")}}},
         {true, true, false, true, true},
         "sibling 2 needs \"store\" and \"trailer\" links"},
        {"three games", {{"siblings", {game("A", "a"), game("B", "b"), game("C", "c")}}}, {true, true, true, false, false},
         "lists 3 sibling games, not 5"},
        {"not an entry", {{"siblings", {game("A", "a"), 5, game("C", "c"), game("D", "d"), game("E", "e")}}},
         {true, false, true, true, true},
         "sibling 1 is not an object"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        platform::LogCapture log;
        SiblingGames s = SiblingGames::fromJson(c.doc, "test asset");
        // Good entries keep their own index when a neighbour fails: without the second game's id,
        // slots 0, 2, 3 and 4 are filled. A list of three fills 0 to 2 and leaves 3 and 4 empty.
        for (std::size_t i = 0; i < 5; ++i) EXPECT_EQ(s.games[i].has_value(), c.configured[i]) << i;
        EXPECT_TRUE(log.contains(c.logged));
    }
}

class SiblingSettings : public ::testing::Test, public ShipSelectFixture {};

// Even where every sibling ship would open (the device does not report this game), a game
// the settings do not name stays locked, and its button opens no empty panel.
TEST_F(SiblingSettings, AMissingOrBrokenAssetLocksTheSiblingShipsAndIsLogged) {
    struct Case {
        const char* what;
        const char* asset;  // null: no asset
        const char* logged;
    } cases[] = {
        {"missing", nullptr, "settings asset \"SiblingGames\" missing or unreadable: sibling ships stay locked"},
        {"not JSON", R"({"siblings": [)", "settings asset \"SiblingGames\" missing or unreadable"},
        {"no list", R"({"siblings": {"title": "A"}})", "has no \"siblings\" list: sibling ships stay locked"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A folder for each case keeps a file written for one from being found by the next. The
        // "missing" case has the settings folder but no file in it.
        const std::filesystem::path assets = folder() / c.what;
        std::filesystem::create_directories(assets / "settings");
        // The temporary stream closes at the end of the statement, so the text is on disk before
        // the view opens.
        if (c.asset != nullptr) std::ofstream(assets / "settings" / "SiblingGames.json") << c.asset;
        platform::setAssetPath(assets);
        storePrefs(0, 0);
        installApps({});
        // Started before the view opens, so the message is caught whether the settings are read
        // then or on entering ship selection.
        platform::LogCapture log;
        open();
        openShipSelect();
        EXPECT_TRUE(log.contains(c.logged));
        // Sibling n belongs to ship n + 6, so these five buttons cover siblings 0 to 4.
        for (int b = 6; b <= 10; ++b) {
            EXPECT_FALSE(ships()->unlocked(b)) << b;
            EXPECT_FALSE(interactable(b)) << b;
            // The result of the press is left unchecked; what matters is that no panel is up after
            // all five.
            press("B" + std::to_string(b));
        }
        EXPECT_EQ(panel(), nullptr);
        EXPECT_TRUE(interactable(1)) << "the other ships are unaffected";
        // Shows that a press does work in this state, so the missing panel above is not just a
        // dead screen.
        ASSERT_TRUE(press("B1"));
        EXPECT_EQ(ships()->selectedShip, 1);
    }
}

}  // namespace
