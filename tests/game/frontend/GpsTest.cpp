// The achievement identifier table: the shipped asset, and assets that are missing or bad.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <unistd.h>

#include "game/frontend/AchievementIds.h"
#include "game/frontend/OfflineSocialHooks.h"
#include "platform/Log.h"
#include "platform/files/Paths.h"

namespace {

namespace fs = std::filesystem;

// Every key maps to "id-" plus itself, so a test can work out the expected identifier from the key
// alone and spoil one entry of a fresh copy.
nlohmann::json fullTable() {
    nlohmann::json doc = nlohmann::json::object();
    for (std::string_view key : game::AchievementIds::keys) doc[std::string(key)] = "id-" + std::string(key);
    return doc;
}

TEST(GPS, TheTableNeedsEveryIdentifierAsAString) {
    std::string error;
    std::optional<game::AchievementIds> table = game::AchievementIds::fromJson(fullTable(), error);
    ASSERT_TRUE(table) << error;
    // Pins positions as well as values: ids follows the order of the keys, so reordering them
    // fails here.
    EXPECT_EQ(table->ids[0], "id-achievement_get_15000_points");
    EXPECT_EQ(table->ids[11], "id-leaderboard_high_score");

    nlohmann::json missing = fullTable();
    missing.erase("achievement_deforester");
    nlohmann::json number = fullTable();
    number["leaderboard_high_score"] = 12;
    const std::pair<nlohmann::json, const char*> bad[] = {
        {missing, "\"achievement_deforester\" is missing"},
        {number, "\"leaderboard_high_score\" is not a string"},
        {nlohmann::json::array(), "not a JSON object"},
    };
    for (const auto& [doc, why] : bad) {
        // Cleared so that a message left by the previous document cannot pass for this one's.
        error.clear();
        EXPECT_FALSE(game::AchievementIds::fromJson(doc, error)) << why;
        EXPECT_EQ(error, why);
    }
}

// The asset path is shared by the whole process, so it is saved here and put back after each test.
// The process id in the directory name keeps test runs going on side by side apart.
class GpsAssetTest : public ::testing::Test {
protected:
    void SetUp() override {
        saved_ = platform::assetPath();
        dir_ = fs::temp_directory_path() / ("skx-gps-" + std::to_string(::getpid()));
        fs::create_directories(dir_ / "settings");
        platform::setAssetPath(dir_);
    }
    void TearDown() override {
        platform::setAssetPath(saved_);
        fs::remove_all(dir_);
    }
    void write(const std::string& text) { std::ofstream(dir_ / "settings" / "GPS.json") << text; }

    fs::path saved_;
    fs::path dir_;
};

TEST_F(GpsAssetTest, AMissingOrBrokenAssetIsALogLineAndTheHooksStillRun) {
    // Null text means no file at all. The third table holds only the first key, so the error names
    // the second.
    const std::pair<const char*, const char*> cases[] = {
        {nullptr, "no usable settings asset \"GPS\""},
        {"{ not json", "no usable settings asset \"GPS\""},
        {R"({"achievement_get_15000_points": "x"})", "is unusable (\"achievement_get_35000_points\" is missing)"},
    };
    for (const auto& [text, line] : cases) {
        // Drops the previous case's file; on the first pass there is none, which remove accepts
        // without throwing.
        fs::remove(dir_ / "settings" / "GPS.json");
        if (text != nullptr) write(text);
        platform::LogCapture log;
        game::OfflineSocialHooks hooks;
        hooks.start();
        EXPECT_FALSE(hooks.identifiers) << line;
        EXPECT_TRUE(log.contains(line)) << line;
        // Nothing is checked after these calls: without identifiers they only have to return.
        hooks.unlockAchievement(6);
        hooks.submitHighScore();
    }
    // A good table at the same path loads, so the failures above came from the content.
    write(fullTable().dump());
    EXPECT_TRUE(game::AchievementIds::load());
}

TEST(GPS, TheShippedAssetHoldsTheWholeTable) {
    const fs::path saved = platform::assetPath();
    platform::setAssetPath(SKX_SOURCE_ASSETS);
    platform::LogCapture log;
    EXPECT_TRUE(game::AchievementIds::load());
    EXPECT_TRUE(log.lines().empty());
    platform::setAssetPath(saved);
}

}  // namespace
