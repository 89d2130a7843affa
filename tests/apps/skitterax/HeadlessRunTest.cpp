// Whole headless runs of the executable's runner: the replay guarantee (same seed and script,
// same dump, byte for byte) and the run's failure modes.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include <nlohmann/json.hpp>

#include <sys/wait.h>
#include <unistd.h>

#include "apps/skitterax/AppOptions.h"
#include "apps/common/FramePacing.h"
#include "platform/files/Files.h"
#include "platform/video/Image.h"

namespace app {
namespace {

namespace fs = std::filesystem;

class HeadlessRun : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = fs::temp_directory_path() / ("skx-headless-" + std::to_string(::getpid()) + "-" +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root_);
        fs::create_directories(root_);
    }
    void TearDown() override { fs::remove_all(root_); }

    // One run in a fresh data folder; returns the dump's text. Exit code 3: the run ended
    // with its script still waiting on an await.
    std::string run(AppOptions options, const std::string& label, int exitCode = 0) {
        options.headless = true;
        options.dataDir = (root_ / (label + "-data")).string();
        options.dumpFile = (root_ / (label + ".jsonl")).string();
        EXPECT_EQ(runHeadless(options), exitCode);
        std::string error;
        return platform::readTextFile(options.dumpFile, std::size_t{1} << 30, error).value_or("");
    }

    fs::path root_;
};

// 900 frames of the engine demo with taps, a button and drags, or of the README's replay
// example (the game started, drags and a second finger, then held for the first hit: the
// run ends with the script still waiting).
AppOptions scripted(bool demo, std::uint64_t seed) {
    AppOptions o;
    o.demo = demo;
    o.scene = "game";
    o.frames = 900;
    o.fps = 144;
    o.seed = seed;
    o.inputScript = demo ? SKX_FIXTURES "/input/demo-taps.json" : SKX_FIXTURES "/input/taps-and-drags.json";
    o.dumpEvery = 3;
    return o;
}

TEST_F(HeadlessRun, SameSeedAndScriptGiveByteIdenticalDumps) {
    for (bool demo : {true, false}) {
        const int exitCode = demo ? 0 : 3;
        std::string first = run(scripted(demo, 42), "a", exitCode);
        std::string second = run(scripted(demo, 42), "b", exitCode);
        ASSERT_FALSE(first.empty());
        EXPECT_EQ(first, second) << (demo ? "demo scene" : "game scene");
        EXPECT_NE(first, run(scripted(demo, 43), "c", exitCode)) << "the seed must matter";
    }
}

TEST_F(HeadlessRun, ScreenshotIsAPictureOfTheWindowSize) {
    AppOptions o = scripted(true, 1);
    o.frames = 200;
    o.width = 360;
    o.height = 640;
    o.screenshots = {{150, (root_ / "shot.png").string()}};
    run(o, "s");
    std::string error;
    auto bytes = platform::readTextFile(root_ / "shot.png", std::size_t{1} << 30, error);
    ASSERT_TRUE(bytes) << error;
    std::span<const std::uint8_t> data(reinterpret_cast<const std::uint8_t*>(bytes->data()), bytes->size());
    std::optional<platform::Image> image = platform::decodeImage(data, "shot.png");
    ASSERT_TRUE(image);
    EXPECT_EQ(image->width, 360);
    EXPECT_EQ(image->height, 640);
}

TEST_F(HeadlessRun, APlainRunStartsAtTheSplashAndSceneGameSkipsIt) {
    AppOptions o;
    o.fps = 60;
    o.frames = 361;
    o.dumpEvery = 1;
    std::vector<nlohmann::json> lines;
    std::istringstream plain(run(o, "splash"));
    for (std::string line; std::getline(plain, line);) lines.push_back(nlohmann::json::parse(line));
    ASSERT_EQ(lines.size(), 361u);
    EXPECT_FALSE(lines[0]["state"]["splash"].is_null());
    EXPECT_FALSE(lines[0]["state"].contains("controller"));
    EXPECT_FALSE(lines[358]["state"].contains("controller")) << "frame 359, under six seconds";
    EXPECT_TRUE(lines[360]["state"].contains("controller")) << "the game scene by frame 361";

    o.scene = "game";
    o.frames = 1;
    EXPECT_TRUE(nlohmann::json::parse(run(o, "game"))["state"].contains("controller"));
}

TEST_F(HeadlessRun, ScriptCallsPressPanelButtonsByTheirActionNames) {
    std::ofstream(root_ / "calls.json")
        << R"([{"frame": 3, "call": "options"}, {"frame": 5, "call": "autofire"}, {"frame": 7, "call": "back"}])";
    AppOptions o;
    o.scene = "game";
    o.frames = 8;
    o.inputScript = (root_ / "calls.json").string();
    std::vector<nlohmann::json> lines;
    std::istringstream dump(run(o, "calls"));
    for (std::string line; std::getline(dump, line);) lines.push_back(nlohmann::json::parse(line));
    ASSERT_EQ(lines.size(), 8u);
    EXPECT_TRUE(lines[1]["state"]["frontend"]["options"].is_null());
    const nlohmann::json& open = lines[3]["state"]["frontend"]["options"];
    EXPECT_EQ(open["volume"], 1.0);
    EXPECT_EQ(open["autoFire"], true);
    EXPECT_EQ(lines[5]["state"]["frontend"]["options"]["autoFire"], false);
    EXPECT_EQ(lines[5]["state"]["prefs"]["AutoFire"], 0);
    EXPECT_TRUE(lines[7]["state"]["frontend"]["options"].is_null()) << "closed by \"back\"";
    EXPECT_TRUE(lines[7]["state"]["frontend"]["readyToPlay"].is_null()) << "no ad glue in this build";
}

// tests/fixtures/input/continue-offer.json at 60 frames a second, seed 3, no ad glue: a held
// finger scores, then the ship stands still; the third hit comes near frame 5065, "accept"
// at 5200, the next third hit near 6960 and "decline" at 7100.
TEST_F(HeadlessRun, AScriptedContinueIsGrantedThenDeclinedBackToTheTitle) {
    AppOptions o;
    o.scene = "game";
    o.fps = 60;
    o.seed = 3;
    o.frames = 7150;
    o.dumpEvery = 50;
    o.inputScript = SKX_FIXTURES "/input/continue-offer.json";
    std::map<std::uint64_t, nlohmann::json> at;
    std::istringstream dump(run(o, "continue"));
    for (std::string line; std::getline(dump, line);) {
        nlohmann::json frame = nlohmann::json::parse(line);
        const auto number = frame["frame"].get<std::uint64_t>();
        at[number] = std::move(frame);
    }
    ASSERT_EQ(at.size(), 143u);
    auto controller = [&](std::uint64_t f) { return at[f]["state"]["controller"]; };
    auto offer = [&](std::uint64_t f) { return at[f]["state"]["frontend"]["continue"]; };

    ASSERT_FALSE(offer(5150).is_null()) << "the offer is up after the third hit";
    EXPECT_EQ(controller(5150)["hit"], 3);
    EXPECT_EQ(offer(5150)["continuing"], 0);
    EXPECT_EQ(offer(5150)["countdown"], "15");
    const int wave = controller(5150)["x"];
    const int points = controller(5150)["score"];
    EXPECT_GT(points, 0);

    EXPECT_TRUE(offer(5200).is_null()) << "accepted without glue: granted at once";
    EXPECT_EQ(controller(5200)["hit"], 2);
    EXPECT_EQ(controller(5250)["x"], wave) << "the same wave";
    EXPECT_EQ(controller(5250)["score"], points);
    EXPECT_FALSE(controller(5250)["GameOver"].get<bool>());
    // The wave enters again from the top; nothing of the lost life is left near the new ship.
    int segments = 0;
    for (const auto& object : at[5250]["objects"]) {
        const std::string tag = object["tag"];
        if (tag == "Head" || tag == "Tail") {
            ++segments;
            EXPECT_GE(object["pos"][1].get<float>(), 20.0f) << "a segment low on the field after the continue";
        }
        EXPECT_NE(tag, "evil") << "the disruptor waits for its phase";
        EXPECT_NE(tag, "Shot");
        if (object["name"] == "Ship(Clone)") {
            EXPECT_EQ(object["pos"][0], 0.0);
            EXPECT_EQ(object["pos"][1], -11.0);
        }
    }
    EXPECT_GT(segments, 0);

    ASSERT_FALSE(offer(7050).is_null()) << "the next hit is the third again";
    EXPECT_TRUE(at[7100]["state"]["frontend"]["continue"].is_null());
    EXPECT_TRUE(controller(7100)["GameOver"].get<bool>()) << "declined";
    bool title = false;
    for (const auto& object : at[7150]["objects"]) title = title || object["name"] == "Title(Clone)";
    EXPECT_TRUE(title) << "back on the title";
}

// The README's replay example and the determinism check's default script play a whole game:
// the ship is dragged about, three ships are lost, the continue is taken, the next loss is
// declined and the title returns. The awaits make the script independent of when the hits
// come; the run fails (exit 3) if any of them is never met.
TEST_F(HeadlessRun, TheReplayExamplePlaysAWholeGameWithAContinue) {
    AppOptions o = scripted(false, 7);
    o.frames = 12000;     // the game is over near frame 5 800
    o.dumpEvery = 12000;  // the first and last frames, and every frame where an await is met
    std::vector<nlohmann::json> lines;
    std::istringstream dump(run(o, "example"));
    for (std::string line; std::getline(dump, line);) lines.push_back(nlohmann::json::parse(line));
    std::vector<std::string> met;
    for (const nlohmann::json& line : lines) {
        if (line.contains("awaited")) met.push_back(line["awaited"]);
    }
    EXPECT_EQ(met, (std::vector<std::string>{"/controller/hit == 1", "/controller/hit == 3",
                                             "/frontend/continue/continuing == 0", "/frontend/continue == null",
                                             "/frontend/continue/continuing == 0", "/controller/GameOver == true"}));
    ASSERT_FALSE(lines.empty());
    const nlohmann::json& last = lines.back();
    EXPECT_TRUE(last["state"]["controller"]["GameOver"].get<bool>());
    EXPECT_GT(last["state"]["controller"]["score"].get<int>(), 0);
    bool title = false;
    for (const auto& object : last["objects"]) title = title || object["name"] == "Title(Clone)";
    EXPECT_TRUE(title) << "back on the title";
}

// An await holds the script while the game's frames go on: the splash hands over after six
// seconds (865 frames at 144 a second), and the script's frame 4 comes three frames later,
// once the title's buttons are up. The frame where an await is met is dumped whatever
// --dump-every says.
TEST_F(HeadlessRun, AnAwaitHoldsTheScriptUntilTheStateMatchesAndAnUnmetOneFailsTheRun) {
    std::ofstream(root_ / "await.json") << R"([{"frame": 1, "await": "/splash", "equals": null},
                                                {"frame": 4, "call": "options"},
                                                {"frame": 5, "await": "/frontend/options/volume", "equals": 1.0}])";
    AppOptions o;
    o.frames = 1000;
    o.dumpEvery = 500;
    o.inputScript = (root_ / "await.json").string();
    std::vector<nlohmann::json> lines;
    std::istringstream dump(run(o, "await"));
    for (std::string line; std::getline(dump, line);) lines.push_back(nlohmann::json::parse(line));
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0]["frame"], 500);
    EXPECT_EQ(lines[0]["scriptFrame"], 1) << "held at the splash";
    EXPECT_FALSE(lines[0]["state"]["splash"].is_null());
    const nlohmann::json& handover = lines[1];
    EXPECT_EQ(handover["awaited"], "/splash == null");
    EXPECT_GT(handover["frame"].get<int>(), 860);
    EXPECT_LT(handover["frame"].get<int>(), 870);
    EXPECT_EQ(lines[2]["awaited"], "/frontend/options/volume == 1.0");
    EXPECT_EQ(lines[2]["frame"], handover["frame"].get<int>() + 4) << "checked after script frame 5, the next one";
    EXPECT_EQ(lines[3]["frame"], 1000);
    EXPECT_EQ(lines[3]["scriptFrame"], 1000 - handover["frame"].get<int>() + 2) << "the script frame due next";

    std::ofstream(root_ / "never.json") << R"([{"frame": 5, "await": "/controller/hit", "equals": 3}])";
    o.inputScript = (root_ / "never.json").string();
    o.frames = 50;
    o.headless = true;
    o.dataDir = (root_ / "never-data").string();
    o.dumpFile.clear();
    EXPECT_EQ(runHeadless(o), 3) << "the run ended with the script still held";
}

TEST_F(HeadlessRun, BrokenInputScriptStopsTheRun) {
    fs::path bad = root_ / "bad.json";
    std::ofstream(bad) << R"([{"frame": 3, "touches": [{"id": 0, "phase": "hover", "x": 1, "y": 1}]}])";
    AppOptions o;
    o.headless = true;
    o.demo = true;
    o.frames = 10;
    o.dataDir = (root_ / "d").string();
    o.inputScript = bad.string();
    EXPECT_EQ(runHeadless(o), 2);
    o.inputScript = (root_ / "missing.json").string();
    EXPECT_EQ(runHeadless(o), 2);
}

// What a kill mid-save leaves goes at start-up, in the data folder and the caches' folders;
// the temporary file of a live process (pid 1 is always alive) stays.
TEST_F(HeadlessRun, TemporaryFilesOfDeadProcessesAreRemovedAtStartUp) {
    const pid_t child = ::fork();
    if (child == 0) ::_exit(0);
    ASSERT_GT(child, 0);
    ASSERT_EQ(::waitpid(child, nullptr, 0), child);
    const std::string dead = ".skx-tmp-" + std::to_string(child) + "-0";
    const fs::path data = root_ / "data";
    fs::create_directories(data / "cache" / "deeper");
    const fs::path gone[] = {data / ("prefs.json" + dead), data / "cache" / ("bannerAdType.dat" + dead)};
    const fs::path kept[] = {data / "prefs.json.skx-tmp-1-0", data / "cache" / "deeper" / ("x.dat" + dead),
                             data / "notes.skx-tmp-"};
    for (const fs::path& file : gone) std::ofstream(file) << "{";
    for (const fs::path& file : kept) std::ofstream(file) << "{";
    AppOptions o;
    o.headless = true;
    o.frames = 1;
    o.dataDir = data.string();
    EXPECT_EQ(runHeadless(o), 0);
    for (const fs::path& file : gone) EXPECT_FALSE(fs::exists(file)) << file;
    for (const fs::path& file : kept) EXPECT_TRUE(fs::exists(file)) << file;
}

TEST(FramePacing, TheWindowLoopSleepsToTheTargetOrWithVsyncJustAboveTheRefreshRate) {
    struct Row {
        const char* what;
        bool vsync;
        int refreshHz;
        int target;
        int expected;
    };
    const Row rows[] = {
        {"no vsync: the target", false, 60, 144, 144},
        {"vsync on a 60 Hz display: capped a little above 60", true, 60, 144, 63},
        {"vsync on a 144 Hz display: capped a little above 144", true, 144, 144, 151},
        {"vsync on a 240 Hz display: the target", true, 240, 144, 144},
        {"vsync, refresh rate unknown (0 Hz): 60", true, 0, 144, 60},
        {"no vsync, refresh rate unknown: 60", false, 0, 144, 60},
        {"refresh rate unknown, a target below 60: the target", false, 0, 30, 30},
        {"vsync, no target: the refresh rate's cap", true, 60, 0, 63},
        {"no vsync, no target: no sleeping", false, 0, 0, 0},
    };
    for (const Row& r : rows) EXPECT_EQ(pacingRate(r.vsync, r.refreshHz, r.target), r.expected) << r.what;
}

}  // namespace
}  // namespace app
