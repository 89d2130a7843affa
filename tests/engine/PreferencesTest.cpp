// The preference store: types, presence, bad files, and crash safety of flush.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "engine/Preferences.h"
#include "platform/Log.h"

using engine::Preferences;
namespace fs = std::filesystem;

namespace {

fs::path freshFolder(const std::string& name) {
    fs::path dir = fs::temp_directory_path() / ("skx-prefs-" + name + "-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

TEST(Preferences, ValuesSurviveAFlushAndWrongTypesReadAsAbsent) {
    fs::path file = freshFolder("roundtrip") / "prefs.json";
    {
        Preferences p(file);
        EXPECT_FALSE(p.hasKey("Ship"));
        p.setInt("Ship", 7);
        p.setFloat("volume", 0.25f);
        p.setString("name", "Zoë \"ace\"");
        ASSERT_TRUE(p.flush());
    }
    Preferences p(file);
    EXPECT_EQ(p.getInt("Ship"), 7);
    EXPECT_FLOAT_EQ(p.getFloat("volume"), 0.25f);
    EXPECT_EQ(p.getString("name"), "Zoë \"ace\"");
    EXPECT_TRUE(p.hasKey("volume"));
    EXPECT_EQ(p.getInt("volume", -1), -1) << "a float key read as int gives the default";
    EXPECT_FALSE(p.intValue("name").has_value());
}

TEST(Preferences, UnreadableFileIsKeptAsideAndTheStoreStartsEmpty) {
    fs::path dir = freshFolder("corrupt");
    fs::path file = dir / "prefs.json";
    std::ofstream(file) << "{\"entries\": {\"HighScore\": {\"int\": 12";  // cut short
    platform::LogCapture log;
    Preferences p(file);
    EXPECT_TRUE(p.values().empty());
    EXPECT_TRUE(fs::exists(dir / "prefs.json.corrupt"));
    EXPECT_FALSE(fs::exists(file));
    EXPECT_TRUE(log.contains("prefs.json.corrupt"));
}

TEST(Preferences, OutOfRangeAndMistypedEntriesAreDropped) {
    fs::path file = freshFolder("mistyped") / "prefs.json";
    std::ofstream(file) << R"({"version":1,"entries":{"a":{"int":99999999999},"b":{"int":"x"},"c":{"int":3},"d":7}})";
    platform::LogCapture log;
    Preferences p(file);
    EXPECT_EQ(p.values().size(), 1u);
    EXPECT_EQ(p.getInt("c"), 3);
    EXPECT_EQ(log.count("dropped"), 3);
}

// A child process flushes generation after generation; the parent kills it at a random
// moment. Whatever the moment, the file must hold one whole generation.
TEST(Preferences, FlushKilledAtRandomPointsLeavesOldOrNewValues) {
    fs::path file = freshFolder("kill") / "prefs.json";
    {
        Preferences p(file);
        for (int k = 0; k < 20; ++k) p.setInt("key" + std::to_string(k), 0);
        ASSERT_TRUE(p.flush());
    }
    std::mt19937 rng(1234);
    std::uniform_int_distribution<int> delayUs(0, 3000);
    constexpr int kTrials = 200;
    int lastSeen = 0;
    for (int trial = 0; trial < kTrials; ++trial) {
        pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            Preferences p(file);
            int generation = p.getInt("key0");
            for (;;) {
                ++generation;
                for (int k = 0; k < 20; ++k) p.setInt("key" + std::to_string(k), generation);
                p.setString("padding", std::string(static_cast<std::size_t>(generation % 5000), 'x'));
                p.flush();
            }
        }
        ::usleep(static_cast<useconds_t>(500 + delayUs(rng)));
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);

        platform::LogCapture log;  // a broken store would log a warning here
        Preferences p(file);
        ASSERT_FALSE(p.values().empty()) << "trial " << trial << ": store unreadable";
        int generation = p.getInt("key0", -1);
        for (int k = 0; k < 20; ++k) {
            ASSERT_EQ(p.getInt("key" + std::to_string(k), -1), generation) << "trial " << trial << ": mixed generations";
        }
        ASSERT_GE(generation, lastSeen);
        lastSeen = generation;
        ASSERT_EQ(log.lines().size(), 0u);
    }
}

}  // namespace
