/*
 * Checks the JSON input scripts that InputScript turns into per-frame input: parse takes text,
 * read takes a path, and both report failure as an empty optional plus an error string. The tests
 * then ask the parsed script by frame number for its touches, its calls and its await. A table
 * covers refused scripts and the wording of their errors; the other tests cover the byte cap,
 * awaits matched against a JSON state, brackets within strings and fingers held between frames.
 * The reading test works in a temporary folder named after the process id.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "apps/common/InputScript.h"

namespace app {
namespace {

// errorPart is looked up as a substring, so a row pins the telling part of a message and leaves
// the words around it free. text is a borrowed pointer, so a row built from a std::string needs
// that string to outlive the table.
struct BadScript {
    const char* text;
    const char* errorPart;
};

TEST(InputScript, MalformedEntriesAreRejectedNamingTheEntry) {
    // 200 KB of nesting: once cut short, once closed (a valid array whose entry 0 is 100000 deep).
    const std::string open(200000, '[');
    // The balanced text has no syntax error to stop at, and the unbalanced one expects the depth
    // message too, so the depth limit has to win over the missing closing brackets.
    const std::string closed = std::string(100000, '[') + std::string(100000, ']');
    const BadScript cases[] = {
        {open.c_str(), "nests deeper than 16 levels"},
        {closed.c_str(), "nests deeper than 16 levels"},
        {"{}", "not a JSON array"},
        {"[{\"frame\": 1}, {\"touches\": []}]", "entry 1: needs \"frame\""},
        {"[{\"frame\": 0}]", "needs \"frame\""},
        {"[{\"frame\": -3}]", "needs \"frame\""},
        {"[{\"frame\": 2, \"touches\": [{\"id\": 0, \"phase\": \"wiggle\", \"x\": 1, \"y\": 2}]}]",
         "unknown touch phase \"wiggle\""},
        {"[{\"frame\": 2, \"touches\": [{\"id\": 0, \"phase\": \"began\", \"x\": 1}]}]", "needs \"id\", \"phase\""},
        {"[{\"frame\": 2, \"touches\": {}}]", "must be an array"},
        {"[{\"frame\": 2, \"call\": 5}]", "\"call\""},
        {"[{\"frame\": 2, \"keys\": [1]}]", "key names"},
        {"[{\"frame\": 2, \"pad\": {\"stick\": [-1.5, 0]}}]", "\"pad\" must be"},
        {"[{\"frame\": 2, \"pad\": {\"buttons\": \"A\"}}]", "\"pad\" must be"},
        {"[{\"frame\": 2, \"pad\": {\"trigger\": 1}}]", "\"pad\" must be"},
        {"[{\"frame\": 2, \"focus\": 0}]", "\"focus\" must be true or false"},
        {"[{\"frame\": 2, \"tap\": true}]", "unknown field \"tap\""},
        {"[{\"frame\": 2, \"await\": \"/controller/hit\"}]", "exactly one of \"equals\" and \"not\""},
        {"[{\"frame\": 2, \"await\": \"/a\", \"equals\": 1, \"not\": 2}]", "exactly one of"},
        {"[{\"frame\": 2, \"await\": \"controller\", \"equals\": 3}]", "not a JSON pointer"},
        {"[{\"frame\": 2, \"await\": 7, \"equals\": 3}]", "must be a JSON pointer"},
        {"[{\"frame\": 2, \"equals\": 3}]", "\"equals\" belongs to an \"await\""},
        {"[{\"frame\": 2, \"await\": \"/a\", \"equals\": 1}, {\"frame\": 2, \"await\": \"/b\", \"not\": 1}]",
         "entry 1: frame 2 already has an await"},
        // Where: the line and column of a syntax error, or where the refused entry starts.
        {"[{\"frame\": 1, \"call\": \"startGame\"},\n {\"frame\": 2,\n  \"touches\": 5}\n]",
         "line 2, column 2: input script entry 1: \"touches\" must be an array"},
        {"[{\"frame\": 1},\n {\"frame\": 2,, }]", "not valid JSON: line 2, column 14: syntax error"},
        {"[\n\n    [\"frame\", 3]]", "line 3, column 5: input script entry 0: needs \"frame\""},
        {"[{\"frame\": 1, \"touches\": [{\"id\": 0, \"phase\": \"began\", \"x\": 1e999, \"y\": 0}]}]",
         "not valid JSON: number overflow"},
    };
    for (const BadScript& c : cases) {
        // Declared inside the loop so that a message left by one row cannot satisfy the next.
        std::string error;
        EXPECT_FALSE(InputScript::parse(c.text, error)) << c.text;
        EXPECT_NE(error.find(c.errorPart), std::string::npos) << c.text << " gave: " << error;
    }
}

// A script may come through a pipe; what holds more than the cap (an endless source) is
// refused with an error that says so.
TEST(InputScript, ReadsAFileOrAPipeUpToTheCap) {
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("skx-script-" + std::to_string(::getpid()));
    // Clears what an earlier process with the same id may have left, because mkfifo fails on a
    // path that exists.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const std::string script = R"([{"frame": 2, "call": "startGame"}])";
    const std::filesystem::path pipe = dir / "pipe";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0644), 0);
    // Opening a FIFO waits for the other end, so the writer needs a thread of its own. The
    // temporary stream closes at the end of the statement, which gives the reader its end of file.
    std::thread writer([&] { std::ofstream(pipe) << script; });
    std::string error;
    std::optional<InputScript> piped = InputScript::read(pipe.string(), error);
    // Joined before the assertion that can leave the test, since destroying a std::thread that is
    // still joinable ends the process.
    writer.join();
    ASSERT_TRUE(piped) << error;
    EXPECT_EQ(piped->calls(2), std::vector<std::string>{"startGame"});

    // The 35 bytes of script and 2000 spaces make 2035 bytes: under a cap of 4096, over one of
    // 1024. Trailing spaces are valid JSON, so size is the only reason for the refusal.
    std::ofstream(dir / "padded.json") << script << std::string(2000, ' ');
    EXPECT_TRUE(InputScript::read((dir / "padded.json").string(), error, 4096)) << error;
    EXPECT_FALSE(InputScript::read((dir / "padded.json").string(), error, 1024));
    EXPECT_NE(error.find("holds more than 1024 bytes"), std::string::npos) << error;
    // This source has no end, so the call returns only if reading stops at the cap rather than at
    // end of file.
    EXPECT_FALSE(InputScript::read("/dev/zero", error, 1024));
    EXPECT_NE(error.find("holds more than 1024 bytes"), std::string::npos) << error;
    EXPECT_FALSE(InputScript::read((dir / "missing.json").string(), error));
    EXPECT_NE(error.find("cannot open the input script"), std::string::npos) << error;
    std::filesystem::remove_all(dir);
}

TEST(InputScript, AnAwaitComparesTheStateAtItsPointerAndAMissingValueIsNull) {
    std::string error;
    auto script = InputScript::parse(R"([{"frame": 4, "call": "accept", "await": "/ads/interstitialUp", "equals": true},
                                         {"frame": 5, "await": "/ads/banner", "not": null}])",
                                     error);
    ASSERT_TRUE(script) << error;
    // A frame without an await gives a null pointer, so callers must check before they
    // dereference; frames 4 and 5 are known to have one.
    EXPECT_EQ(script->await(3), nullptr);
    EXPECT_EQ(script->calls(4), std::vector<std::string>{"accept"});
    const InputScript::Await& up = *script->await(4);
    const InputScript::Await& banner = *script->await(5);
    const nlohmann::json shown = {{"ads", {{"interstitialUp", true}, {"banner", "OrbelAds"}}}};
    // Here "ads" is null, so neither pointer leads to a value. Both read as null: null is not
    // true, so the first await fails, and null is null, so "not null" fails as well.
    const nlohmann::json none = {{"ads", nullptr}};
    EXPECT_TRUE(up.met(shown));
    EXPECT_FALSE(up.met(none));
    EXPECT_TRUE(banner.met(shown));
    EXPECT_FALSE(banner.met(none)) << "a missing value counts as null";
    EXPECT_EQ(up.describe(), "/ads/interstitialUp == true");
}

// The call name holds more than 16 opening brackets and would be refused if text counted towards
// the depth. The escaped quote stands between the two runs, so a scan that took it for the end of
// the string would count the braces after it.
TEST(InputScript, BracketsInsideTextDoNotCountAsNesting) {
    std::string error;
    auto script = InputScript::parse(R"([{"frame": 3, "call": "[[[[[[[[[[[[[[[[[[[[\"{{{{{{{{{{{{{{{{{{"}])", error);
    ASSERT_TRUE(script) << error;
    EXPECT_EQ(script->calls(3), std::vector<std::string>{"[[[[[[[[[[[[[[[[[[[[\"{{{{{{{{{{{{{{{{{{"});
}

// Finger 0 begins at frame 2, is held at 3, moves at 4, is held at 5, ends at 6 and is gone at 7.
// Finger 1 begins at 4 and has no end, so it stays down. The frames are asked for once each, in
// rising order.
TEST(InputScript, HeldFingersCarryOverUntilTheyEnd) {
    std::string error;
    auto script = InputScript::parse(R"([
        {"frame": 2, "touches": [{"id": 0, "phase": "began", "x": 10, "y": 20}]},
        {"frame": 4, "touches": [{"id": 0, "phase": "moved", "x": 30, "y": 40},
                                 {"id": 1, "phase": "began", "x": 5, "y": 5}]},
        {"frame": 6, "touches": [{"id": 0, "phase": "ended", "x": 30, "y": 40}]},
        {"frame": 6, "call": "startGame"}])", error);
    ASSERT_TRUE(script) << error;

    EXPECT_TRUE(script->snapshot(1).touches.empty());
    engine::InputSnapshot began = script->snapshot(2);
    ASSERT_EQ(began.touches.size(), 1u);
    EXPECT_EQ(began.touches[0].phase, engine::TouchPhase::Began);

    // No entry names frame 3. The finger is still down, so the snapshot carries it with its last
    // position, x 10, and a phase that says it did not move.
    engine::InputSnapshot held = script->snapshot(3);
    ASSERT_EQ(held.touches.size(), 1u);
    EXPECT_EQ(held.touches[0].phase, engine::TouchPhase::Stationary);
    EXPECT_EQ(held.touches[0].position.x, 10);

    EXPECT_EQ(script->snapshot(4).touches.size(), 2u);
    engine::InputSnapshot moved = script->snapshot(5);
    ASSERT_EQ(moved.touches.size(), 2u);
    EXPECT_EQ(moved.touches[0].position.x, 30);

    // A touch that ends is still reported in that frame, so the count stays at 2 here and falls to
    // 1 at frame 7.
    engine::InputSnapshot ended = script->snapshot(6);
    ASSERT_EQ(ended.touches.size(), 2u);
    EXPECT_EQ(ended.touches[0].phase, engine::TouchPhase::Ended);
    // Two entries name frame 6, one with touches and one with a call, and both take effect.
    EXPECT_EQ(script->calls(6), std::vector<std::string>{"startGame"});

    engine::InputSnapshot after = script->snapshot(7);
    ASSERT_EQ(after.touches.size(), 1u);
    EXPECT_EQ(after.touches[0].fingerId, 1);
}

}  // namespace
}  // namespace app
