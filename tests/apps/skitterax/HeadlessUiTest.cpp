// The headless runner's UI: the screen entry of an input script (a rotation mid-run), the
// density option, and the UI part of the dump that a layout is checked from.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>
#include <unistd.h>

#include "apps/skitterax/AppOptions.h"
#include "apps/common/InputScript.h"
#include "platform/files/Files.h"
#include "platform/video/Image.h"

namespace app {
namespace {

namespace fs = std::filesystem;

// Checks the screen entry at two levels: InputScript's parser on its own, then whole games run
// through runHeadless. The fixture writes the script into a folder of its own, and the tests read
// the result from the dump's "ui" part, the screenshot's size or the exit code. Frames count from
// 1 and the parsed lines from 0, so frames[9] is frame 10.
TEST(InputScriptScreen, AnEntryChangesTheScreenFromItsFrame) {
    std::string error;
    auto script = InputScript::parse(R"([{"frame": 5, "screen": [1920, 1080]}, {"frame": 9, "screen": [0, 0]}])", error);
    ASSERT_TRUE(script) << error;
    // A frame before the first entry gives an empty optional, which differs from the zero screen
    // given at frame 9.
    EXPECT_FALSE(script->screen(4));
    EXPECT_EQ(script->screen(5), std::make_pair(1920, 1080));
    EXPECT_EQ(script->screen(9), std::make_pair(0, 0)) << "a zero screen is allowed: nothing divides by it";
    // In turn: three numbers, a negative one, a fraction, a string, and a width above the accepted
    // range. They must all fail with the same message, which tells the script's writer the
    // expected form.
    for (const char* bad : {R"([{"frame": 2, "screen": [1, 2, 3]}])", R"([{"frame": 2, "screen": [-1, 5]}])",
                            R"([{"frame": 2, "screen": [1.5, 2]}])", R"([{"frame": 2, "screen": "1920x1080"}])",
                            R"([{"frame": 2, "screen": [9000, 10]}])"}) {
        EXPECT_FALSE(InputScript::parse(bad, error)) << bad;
        EXPECT_NE(error.find("\"screen\" must be [width, height]"), std::string::npos) << error;
    }
}

// Gives each test an empty folder, named by process and test, for its script, data, dump and
// pictures.
class HeadlessUi : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = fs::temp_directory_path() / ("skx-headless-ui-" + std::to_string(::getpid()) + "-" +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root_);
        fs::create_directories(root_);
    }
    void TearDown() override { fs::remove_all(root_); }

    // Runs the game with `script` and gives one parsed dump line per frame.
    std::vector<nlohmann::json> run(AppOptions o, const std::string& script) {
        std::ofstream(root_ / "script.json") << script;
        o.headless = true;
        o.inputScript = (root_ / "script.json").string();
        // The names here are fixed, so a second call in one test would start on the first one's
        // saved data.
        o.dataDir = (root_ / "data").string();
        o.dumpFile = (root_ / "dump.jsonl").string();
        o.dumpEvery = 1;
        EXPECT_EQ(runHeadless(o), 0);
        std::vector<nlohmann::json> lines;
        std::ifstream in(o.dumpFile);
        for (std::string line; std::getline(in, line);) lines.push_back(nlohmann::json::parse(line));
        return lines;
    }
    // Finds a UI element by name within one dump line. The reference leads into `frame`, so the
    // parsed lines must stay alive while it is used.
    static const nlohmann::json& element(const nlohmann::json& frame, const std::string& name) {
        for (const auto& e : frame["ui"]["elements"]) {
            if (e["name"] == name) return e;
        }
        // Static, so that the reference to it stays valid after the return; callers see a missing
        // element as is_null().
        static const nlohmann::json none;
        return none;
    }

    fs::path root_;
};

TEST_F(HeadlessUi, ARotationMidRunReLaysTheHudAtThatFrame) {
    AppOptions o;
    o.scene = "game";
    o.frames = 12;
    o.width = 540;
    o.height = 960;
    o.dpi = 420;
    // Taken on the last frame, two after the rotation, so it must show the new size and not the
    // one set above.
    o.screenshots = {{12, (root_ / "landscape.png").string()}};
    auto frames = run(o, R"([{"frame": 10, "screen": [960, 540]}])");
    ASSERT_EQ(frames.size(), 12u);
    const nlohmann::json& before = frames[8];  // frame 9
    const nlohmann::json& after = frames[9];   // frame 10
    EXPECT_EQ(before["ui"]["screen"]["width"], 540);
    EXPECT_EQ(before["ui"]["screen"]["dpi"], 420);
    EXPECT_EQ(after["ui"]["screen"]["width"], 960);

    const auto& best = element(before, "PlayerHScore");
    ASSERT_FALSE(best.is_null());
    EXPECT_EQ(best["anchors"], nlohmann::json::array({1.0, 0.0}));
    EXPECT_EQ(best["pivot"], nlohmann::json::array({1.0, 0.0}));
    EXPECT_EQ(best["text"], "0");
    // The rect is x, y, width and height, so x plus width is the right edge, the side the element
    // is anchored to.
    const double rightBefore = best["rect"][0].get<double>() + best["rect"][2].get<double>();
    const auto& bestAfter = element(after, "PlayerHScore");
    const double rightAfter = bestAfter["rect"][0].get<double>() + bestAfter["rect"][2].get<double>();
    const double bottomAfter = bestAfter["rect"][1].get<double>();
    // 36 units in from the right edge and 8 up from the bottom, at the scale the dump reports.
    const double scaleBefore = before["ui"]["scalers"][0]["scaleFactor"].get<double>();
    // Read again from the later frame, because the scale depends on the screen's size.
    const double scaleAfter = after["ui"]["scalers"][0]["scaleFactor"].get<double>();
    // With a scale of 0.5, for example, the edge must lie at 540 - 18 = 522. The tolerance only
    // takes up rounding.
    EXPECT_NEAR(rightBefore, 540 - 36 * scaleBefore, 1e-3);
    EXPECT_NEAR(rightAfter, 960 - 36 * scaleAfter, 1e-3) << "re-laid for the landscape screen in the same frame";
    EXPECT_NEAR(bottomAfter, 8 * scaleAfter, 1e-3);
    EXPECT_EQ(after["ui"]["scalers"][0]["mode"], "ScaleWithScreenSize");
    EXPECT_EQ(after["ui"]["scalers"][0]["referenceResolution"], nlohmann::json::array({1080.0, 1920.0}));

    std::string error;
    auto bytes = platform::readTextFile(root_ / "landscape.png", std::size_t{1} << 30, error);
    ASSERT_TRUE(bytes) << error;
    // The file was read as text but the decoder wants bytes; the span merely views `bytes`, which
    // must outlive the call.
    auto image = platform::decodeImage(
        std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(bytes->data()), bytes->size()), "shot");
    ASSERT_TRUE(image);
    EXPECT_EQ(image->width, 960);
    EXPECT_EQ(image->height, 540);
}

TEST_F(HeadlessUi, UiButtonsArePressedByTapsAndByName) {
    AppOptions o;
    o.demo = true;
    o.frames = 30;
    // 96 dpi: 4/3 pixels a point; the demo's button is 90 × 24 points, 6 in from the top right.
    const double s = 96.0 / 72.0;
    // The button's middle: its margin plus half its size, in from the right and top edges. That is
    // 540 - 51 × 4/3 = 472 and 960 - 18 × 4/3 = 936, with y counted up from the bottom. The
    // options set neither size nor dpi, so the defaults must be 540 by 960 at 96 dpi.
    const double x = 540 - (6 + 45) * s, y = 960 - (6 + 12) * s;
    std::ostringstream script;
    script << R"([{"frame": 5, "touches": [{"id": 0, "phase": "began", "x": )" << x << R"(, "y": )" << y << "}]},"
           << R"({"frame": 6, "touches": [{"id": 0, "phase": "ended", "x": )" << x << R"(, "y": )" << y << "}]},"
           << R"({"frame": 20, "call": "UiButton"}])";
    auto frames = run(o, script.str());
    ASSERT_EQ(frames.size(), 30u);
    // Frame 5, with the finger down: the button counts on the release, a frame later.
    EXPECT_EQ(element(frames[4], "UiButton")["text"], "ui taps: 0");
    EXPECT_EQ(element(frames[5], "UiButton")["text"], "ui taps: 1") << "tapped at frame 6";
    EXPECT_EQ(element(frames[19], "UiButton")["text"], "ui taps: 2") << "pressed by name at frame 20";
}

// Calls runHeadless directly, since run() expects exit code 0 and the second run here must end
// with 1.
TEST_F(HeadlessUi, AZeroScreenRunsOnAndOnlyItsScreenshotFails) {
    AppOptions o;
    o.frames = 6;
    // The screen is zero in frames 3 and 4 and has its size back from frame 5, so the run also has
    // to recover.
    std::ofstream(root_ / "script.json") << R"([{"frame": 3, "screen": [0, 0]}, {"frame": 5, "screen": [540, 960]}])";
    o.headless = true;
    o.inputScript = (root_ / "script.json").string();
    o.dataDir = (root_ / "data").string();
    EXPECT_EQ(runHeadless(o), 0) << "frames on a zero screen divide by nothing";
    // Frame 4 lies within the zero stretch. Nothing else changes between the two runs, so the new
    // exit code can only come from the picture.
    o.screenshots = {{4, (root_ / "zero.png").string()}};
    EXPECT_EQ(runHeadless(o), 1) << "there is no picture of a zero screen";
}

}  // namespace
}  // namespace app
