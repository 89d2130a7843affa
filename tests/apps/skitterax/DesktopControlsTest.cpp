// The desktop's controls in scripted headless runs: keys and a pad steer, fire and press
// buttons, the focus walks a screen's buttons, and a pause freezes the game so that the
// resumed run goes on exactly as one that never paused.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include <unistd.h>

#include "apps/skitterax/AppOptions.h"
#include "platform/files/Files.h"

namespace app {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Plays whole games through runHeadless and judges them by the JSON dump alone. A test builds a
// script of frame entries with the helpers below, run() writes it to the fixture's folder and
// returns the parsed dump lines, and the lookups read ship, shots and buttons out of them. Script
// frames count from 1 but the lines from 0, so with one line a frame d[n] shows frame n + 1. The
// folder carries the process id and test name, which keeps parallel tests apart, and labels keep
// the runs of one test apart.
class DesktopControls : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = fs::temp_directory_path() / ("skx-desktop-" + std::to_string(::getpid()) + "-" +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A folder left by a killed run whose process id came round again would bring its saved
        // data into this one.
        fs::remove_all(root_);
        fs::create_directories(root_);
    }
    void TearDown() override { fs::remove_all(root_); }

    // Runs the game scene (title first) for `frames` at 60 fps with `script`, in a fresh data
    // folder; every `every`-th frame's dump line (and the last one's), parsed.
    std::vector<json> run(const json& script, std::uint64_t frames, const std::string& label, std::uint64_t every = 1) {
        // The temporary stream closes at the end of this statement, so the script is fully on disk
        // before the run reads it.
        std::ofstream(root_ / (label + ".json")) << script.dump();
        AppOptions o;
        o.headless = true;
        o.scene = "game";
        o.fps = 60;
        o.seed = 11;
        o.frames = frames;
        o.inputScript = (root_ / (label + ".json")).string();
        o.dataDir = (root_ / (label + "-data")).string();
        o.dumpFile = (root_ / (label + ".jsonl")).string();
        o.dumpEvery = every;
        // EXPECT rather than ASSERT, here and below: ASSERT returns without a value, which a
        // function returning a vector can't do.
        EXPECT_EQ(runHeadless(o), 0);
        std::vector<json> lines;
        std::ifstream dump(o.dumpFile);
        for (std::string line; std::getline(dump, line);) lines.push_back(json::parse(line));
        // Division rounded up, since the last frame is dumped even off the step: 25 frames at
        // every 10th give 10, 20 and 25, three lines.
        EXPECT_EQ(lines.size(), (frames + every - 1) / every);
        return lines;
    }

    fs::path root_;
};

// The names are the whole set of keys held from `frame` on, so an empty list lets everything go.
json keys(std::uint64_t frame, std::vector<std::string> names) { return {{"frame", frame}, {"keys", names}}; }

// A key pressed at `frame` and let go on the next.
void tap(json& script, std::uint64_t frame, const std::string& key) {
    script.push_back(keys(frame, {key}));
    // The release takes a frame of its own, so taps need to start at least two frames apart; it
    // also lets go any other key held at the time.
    script.push_back(keys(frame + 1, {}));
}

// Finds the first active object of that name, or null. The pointer leads into `line`, which must
// outlive it.
const json* objectNamed(const json& line, std::string_view name) {
    for (const json& o : line["objects"]) {
        if (o["name"] == name && o["active"] == true) return &o;
    }
    return nullptr;
}

double shipX(const json& line) {
    const json* ship = objectNamed(line, "Ship(Clone)");
    // With no ship in play the answer is far off any field, so a check that the ship moved left
    // fails instead of reading through null.
    return ship != nullptr ? (*ship)["pos"][0].get<double>() : 1e9;
}

int shots(const json& line) {
    int n = 0;
    for (const json& o : line["objects"]) n += o["tag"] == "Shot" && o["active"] == true;
    return n;
}

TEST_F(DesktopControls, EnterStartsTheGameLeftSteersWhileHeldAndSpaceFires) {
    json script = json::array();
    tap(script, 5, "Return");
    script.push_back(keys(100, {"Left"}));
    script.push_back(keys(130, {}));
    script.push_back(keys(200, {"Space"}));
    script.push_back(keys(260, {}));
    const std::vector<json> d = run(script, 300, "keys");

    EXPECT_NE(objectNamed(d[3], "Title(Clone)"), nullptr);
    EXPECT_EQ(objectNamed(d[60], "Title(Clone)"), nullptr) << "Enter pressed START, the title's default";
    // Frame 99, the last one before Left goes down.
    const double start = shipX(d[98]);
    ASSERT_LT(std::abs(start), 1e6) << "a ship is in play";
    EXPECT_LT(shipX(d[110]), start - 2) << "held Left moves the ship left";
    EXPECT_LT(shipX(d[128]), shipX(d[110]));
    EXPECT_EQ(shipX(d[135]), shipX(d[190])) << "released, it stops";

    // Indices 0 to 198 are frames 1 to 199, all before Space goes down at frame 200.
    for (std::size_t i = 0; i < 199; ++i) ASSERT_EQ(shots(d[i]), 0) << "frame " << i + 1;
    int most = 0;
    // Shots come and go while Space is held, so the highest count over frames 200 to 260 is taken,
    // not the count at one frame.
    for (std::size_t i = 199; i < 260; ++i) most = std::max(most, shots(d[i]));
    EXPECT_EQ(most, 2) << "Space held fires as a held finger does: two shots in flight";
}

TEST_F(DesktopControls, FocusWalksTheTitleButtonsAndEnterAndEscapeWorkThePanel) {
    json script = json::array();
    // The first Down only brings up the focus, on the default START; the second moves it on to
    // OPTIONS. Tab then goes on to ShipsButton and wraps round to StartButton, and the two Ups
    // walk the same ring backwards.
    for (std::uint64_t f : {3, 5}) tap(script, f, "Down");
    tap(script, 7, "Tab");
    tap(script, 9, "Tab");
    tap(script, 11, "Up");
    tap(script, 13, "Up");
    tap(script, 15, "Return");
    tap(script, 17, "Escape");
    // A tap hides the focus, and Enter then presses the default again.
    script.push_back({{"frame", 19}, {"touches", {{{"id", 0}, {"phase", "began"}, {"x", 20}, {"y", 20}}}}});
    script.push_back({{"frame", 20}, {"touches", {{{"id", 0}, {"phase", "ended"}, {"x", 20}, {"y", 20}}}}});
    tap(script, 21, "Return");
    const std::vector<json> d = run(script, 30, "focus");

    EXPECT_TRUE(d[1]["state"]["focus"].is_null()) << "no focus shows until a key asks for it";
    // Script frame, as text, and the button that must hold the focus in that same frame; the loop
    // turns "3" into index 2.
    const char* walk[][2] = {{"3", "StartButton"}, {"5", "OptionsButton"}, {"7", "ShipsButton"},
                             {"9", "StartButton"}, {"11", "ShipsButton"}, {"13", "OptionsButton"}};
    for (const auto& [frame, name] : walk) {
        EXPECT_EQ(d[std::stoul(frame) - 1]["state"]["focus"], name) << "frame " << frame;
    }
    // Frame 16, one after Enter went down. The options entry is null while the panel is closed.
    EXPECT_FALSE(d[15]["state"]["frontend"]["options"].is_null()) << "Enter pressed the focused OPTIONS";
    EXPECT_EQ(d[15]["state"]["focus"], "Resume") << "the focus moved to the panel's default";
    EXPECT_TRUE(d[17]["state"]["frontend"]["options"].is_null()) << "Escape pressed the panel's BACK";
    EXPECT_EQ(d[17]["state"]["focus"], "StartButton") << "and the focus went back to the title's default";
    EXPECT_FALSE(d[17]["state"]["paused"]) << "the title takes no pause";
    // Frame 19, where the touch begins: the focus goes at once, without waiting for the finger to
    // lift.
    EXPECT_TRUE(d[18]["state"]["focus"].is_null()) << "a tap hides the focus";
    EXPECT_EQ(objectNamed(d[29], "Title(Clone)"), nullptr) << "Enter pressed START";
}

// A script of play, shifted by `pause` frames from `at` on, with the window's focus lost at
// `at` and Escape pressed `pause` frames later (none when `pause` is 0).
json play(std::uint64_t at, std::uint64_t pause) {
    // Maps a frame of the unpaused game to its place in the script: with `at` 250 and `pause`
    // 1000, frame 200 stays and 320 becomes 1320.
    const auto f = [&](std::uint64_t frame) { return frame >= at ? frame + pause : frame; };
    json script = json::array();
    tap(script, 5, "Return");
    script.push_back(keys(f(100), {"Right"}));
    script.push_back(keys(f(140), {}));
    // Held until the entry at 320, so with `at` at 250 the stick and A stay down right through the
    // pause.
    script.push_back({{"frame", f(200)}, {"pad", {{"stick", {-1, 0.1}}, {"buttons", {"A"}}}}});
    // An empty pair of braces would make a JSON null here, not the empty list that lets the
    // buttons go.
    script.push_back({{"frame", f(320)}, {"pad", {{"buttons", json::array()}}}});
    script.push_back({{"frame", f(330)}, {"touches", {{{"id", 0}, {"phase", "began"}, {"x", 270}, {"y", 200}}}}});
    script.push_back({{"frame", f(350)}, {"touches", {{{"id", 0}, {"phase", "moved"}, {"x", 370}, {"y", 220}}}}});
    script.push_back({{"frame", f(360)}, {"touches", {{{"id", 0}, {"phase", "ended"}, {"x", 370}, {"y", 220}}}}});
    if (pause > 0) {
        // Appended after entries of later frames, so the array is not in frame order here.
        script.push_back({{"frame", at}, {"focus", false}});
        tap(script, at + pause, "Escape");
    }
    return script;
}

std::string withoutScriptFrame(json line) {
    // The script's count runs on through a pause, so it must go before lines are compared. The
    // game's own "frame" stays in and has to match too. `line` is a copy, so the caller's stays
    // whole.
    line.erase("scriptFrame");
    return line.dump();
}

TEST_F(DesktopControls, ALostFocusFreezesTheGameAndResumeGoesOnAsIfItNeverPaused) {
    // Every 10th frame is dumped: the pause, 1000 frames, keeps the two runs' samples in step.
    const std::uint64_t at = 250;  // the pad steering and firing, the crawler on its way
    const std::uint64_t pause = 1000;
    const std::uint64_t every = 10;
    const std::vector<json> plain = run(play(at, 0), 420, "plain", every);
    const std::vector<json> paused = run(play(at, pause), 420 + pause, "paused", every);

    std::vector<std::string> frozen, rest;
    // Sorts the samples by their paused flag, keeping their order, so that `rest` can be matched
    // with the plain run index by index.
    for (const json& line : paused) (line["state"]["paused"] == true ? frozen : rest).push_back(withoutScriptFrame(line));
    // Frames 250 to 1249 are paused and Escape resumes within frame 1250, so the samples are 250,
    // 260 and so on to 1240: 100 of them.
    ASSERT_EQ(frozen.size(), pause / every);
    // Frame 250 itself, at index 24; this needs `at` to be a multiple of `every`.
    const json& first = paused[at / every - 1];
    EXPECT_TRUE(first["state"]["paused"]);
    EXPECT_TRUE(first["state"]["focus"].is_null());
    EXPECT_NE(objectNamed(first, "PausePanel(Clone)"), nullptr) << "the pause panel shows";
    for (const std::string& line : frozen) ASSERT_EQ(line, frozen.front()) << "something moved while paused";

    ASSERT_EQ(rest.size(), plain.size());
    for (std::size_t i = 0; i < plain.size(); ++i) {
        ASSERT_EQ(rest[i], withoutScriptFrame(plain[i])) << "game frame " << (i + 1) * every;
    }
    // Two runs in which nothing moved would match as well, so these two checks prove that the
    // script really steered.
    EXPECT_GT(shipX(plain[13]), shipX(plain[8]) + 2) << "Right steered (frames 90 to 140)";
    EXPECT_LT(shipX(plain[29]), shipX(plain[20]) - 2) << "the stick steered (frames 210 to 300)";
}

TEST_F(DesktopControls, TheStickRestsInsideItsDeadZoneAndPadStartPausesAndResumes) {
    json script = json::array();
    tap(script, 5, "Return");
    script.push_back({{"frame", 100}, {"pad", {{"stick", {-0.2, 0.2}}}}});
    script.push_back({{"frame", 150}, {"pad", {{"buttons", {"DPadLeft"}}}}});
    script.push_back({{"frame", 170}, {"pad", {{"buttons", {"Start"}}}}});
    // Start has to be let go before the press at frame 200 can count as a new one.
    script.push_back({{"frame", 171}, {"pad", {{"buttons", json::array()}}}});
    script.push_back({{"frame", 200}, {"pad", {{"buttons", {"Start"}}}}});
    script.push_back({{"frame", 201}, {"pad", {{"buttons", json::array()}}}});
    const std::vector<json> d = run(script, 210, "pad");
    EXPECT_EQ(shipX(d[98]), shipX(d[148])) << "a stick at 0.2 is at rest";
    EXPECT_LT(shipX(d[165]), shipX(d[148]) - 2) << "the d-pad steers";
    EXPECT_TRUE(d[169]["state"]["paused"]);
    // Frame 199: the pause outlasts the button, which was let go at 171.
    EXPECT_TRUE(d[198]["state"]["paused"]);
    EXPECT_FALSE(d[199]["state"]["paused"]) << "Start again resumes";
}

}  // namespace
}  // namespace app
