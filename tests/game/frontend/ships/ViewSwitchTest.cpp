// The view switcher on "Main Camera": the title loop's playfield goes with the game view,
// and coming back gives a fresh game view in its title loop; the headless runner's dump.
#include <gtest/gtest.h>

#include <fstream>

#include <nlohmann/json.hpp>

#include "apps/skitterax/AppOptions.h"
#include "platform/files/Paths.h"
#include "tests/game/frontend/ships/ShipSelectFixture.h"

namespace app {
// Drives the change between the game view and ship selection, once step by step through the
// fixture and once through the headless runner declared here. The first test lets the title loop
// fill the field, enters ship selection, checks by tag and name that the playfield is gone, then
// goes back and looks for a new controller. The second writes an input script, runs 260 frames and
// reads the selection from the dump, one JSON line per frame.
int runHeadless(const AppOptions& options);
}

namespace {

using skxtest::ShipSelectFixture;

class ViewSwitch : public ::testing::Test, public ShipSelectFixture {};

TEST_F(ViewSwitch, ShipSelectionClearsTheTitleLoopAndBackGivesAFreshOne) {
    open();
    frames(144 * 4);  // the demo crawler is well down the field, hedges stocked
    ASSERT_GT(countTag("Wall"), 0);
    ASSERT_GT(countTag("Head") + countTag("Tail"), 0);
    ASSERT_NE(scene().find("Title(Clone)"), nullptr);
    game::GameController* before = controller();
    ASSERT_NE(before, nullptr);
    const int wavesBefore = before->x;
    // The count must be above 0 here, or finding 0 after the return would not tell a new
    // controller from the old one.
    ASSERT_GT(wavesBefore, 0) << "the colour scheme has cycled";

    ASSERT_TRUE(press("shipSelect"));
    frames(1);
    for (const char* tag : {"dasGame", "Machine", "buttons", "Wall", "Head", "Tail", "lives"}) {
        EXPECT_EQ(countTag(tag), 0) << tag;
    }
    EXPECT_EQ(scene().find("Title(Clone)"), nullptr);
    EXPECT_EQ(controller(), nullptr);
    EXPECT_EQ(countTag("shipSelector"), 1);
    // The longer wait catches anything that would bring the field back late, which the check one
    // frame after the switch would miss.
    frames(144);
    EXPECT_EQ(countTag("Machine"), 0) << "nothing brings the playfield back while ships are chosen";
    EXPECT_EQ(countTag("Wall"), 0);
    EXPECT_EQ(scene().find("Title(Clone)"), nullptr);

    ASSERT_TRUE(press("Back"));
    frames(2);
    EXPECT_EQ(countTag("shipSelector"), 0);
    EXPECT_EQ(countTag("dasGame"), 1);
    ASSERT_NE(controller(), nullptr);
    EXPECT_TRUE(controller()->gameOver) << "in its title loop";
    EXPECT_EQ(controller()->x, 0) << "a new controller, counting from the start";
    EXPECT_NE(scene().find("Title(Clone)"), nullptr);
    EXPECT_EQ(countTag("buttons"), 1);
    EXPECT_NE(scene().find("TheFasterMachine(Clone)"), nullptr) << "a new demo crawler";
    EXPECT_TRUE(press("startGame"));
}

TEST_F(ViewSwitch, AHeadlessRunPressesShipButtonsByNameAndDumpsTheSelection) {
    // At 15000 ships 1 and 2 are open and ship 3 is not, so the script can try both an open and a
    // locked ship.
    storePrefs(15000, std::nullopt);
    const std::filesystem::path dir = platform::persistentDataPath();
    // From frame 200 at 30 frames a second: past a splash screen, should the app show one first.
    std::ofstream(dir / "script.json") << R"([{"frame": 200, "call": "shipSelect"}, {"frame": 210, "call": "B2"},
        {"frame": 220, "call": "B8"}, {"frame": 230, "call": "ClosePanel"}, {"frame": 240, "call": "B3"},
        {"frame": 250, "call": "Back"}])";
    app::AppOptions o;
    o.headless = true;
    o.frames = 260;
    o.fps = 30;
    o.dataDir = dir.string();
    o.inputScript = (dir / "script.json").string();
    o.dumpFile = (dir / "dump.jsonl").string();
    // With a line for each frame, the line index follows the frame number: entry 202 shows the
    // state just after the press at frame 200.
    o.dumpEvery = 1;
    ASSERT_EQ(app::runHeadless(o), 0);
    std::vector<nlohmann::json> ships;
    std::ifstream in(o.dumpFile);
    for (std::string line; std::getline(in, line);) ships.push_back(nlohmann::json::parse(line)["state"]["ships"]);
    ASSERT_EQ(ships.size(), 260u);
    EXPECT_EQ(ships[198]["view"], "game");
    EXPECT_EQ(ships[202]["view"], "shipSelect");
    // Indexed by ship number, 0 to 10.
    EXPECT_EQ(ships[202]["unlocked"], nlohmann::json::parse("[true,true,true,false,false,false,false,false,false,false,false]"));
    EXPECT_EQ(ships[202]["activeSale"], nlohmann::json::parse("[false,false,false,false,false]"));
    EXPECT_EQ(ships[212]["selected"], 2);
    EXPECT_EQ(ships[222]["panel"]["gameState"], 2) << "ship 8 promotes sibling 2";
    // Pressing a locked sibling ship opens its panel but leaves the selection where it was.
    EXPECT_EQ(ships[222]["selected"], 2);
    EXPECT_TRUE(ships[232]["panel"].is_null());
    EXPECT_EQ(ships[242]["selected"], 2) << "ship 3 is locked at 15000";
    EXPECT_EQ(ships[255]["view"], "game");
    // The choice outlives the view it was made in.
    EXPECT_EQ(ships[255]["selected"], 2);
}

}  // namespace
