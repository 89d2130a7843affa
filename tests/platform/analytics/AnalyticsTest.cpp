// The desktop analytics service: one JSON line per event in its file, and a file that
// cannot be written.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>
#include <unistd.h>

#include "platform/system/Analytics.h"
#include "platform/files/Files.h"
#include "platform/Log.h"

namespace {

namespace fs = std::filesystem;

class FileAnalyticsTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("skx-analytics-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }
    std::vector<nlohmann::json> lines(const fs::path& file) const {
        std::vector<nlohmann::json> out;
        std::ifstream in(file);
        for (std::string line; std::getline(in, line);) out.push_back(nlohmann::json::parse(line));
        return out;
    }

    fs::path dir_;
    platform::FixedLocalClock clock_{{2026, 12, 24, 9, 5, 7}};
};

TEST_F(FileAnalyticsTest, EachEventIsOneJsonLineWithTimeNameAndParameters) {
    const fs::path file = dir_ / platform::FileAnalytics::fileName;
    platform::FileAnalytics analytics(file, clock_);
    analytics.customEvent("System Info 0.1.0", {{"Session", "1"}});
    clock_.set({2027, 1, 2, 23, 59, 0});
    analytics.customEvent("Sales 0.1.0", {{"Store Click", "a \"quoted\" title\nover two lines"}});
    analytics.customEvent("Sales 0.1.0", {{"Trailer Click", ""}});
    const auto got = lines(file);
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0], nlohmann::json::parse(
                          R"({"time": "2026-12-24T09:05:07", "name": "System Info 0.1.0", "parameters": {"Session": "1"}})"));
    EXPECT_EQ(got[1]["time"], "2027-01-02T23:59:00");
    EXPECT_EQ(got[1]["parameters"]["Store Click"], "a \"quoted\" title\nover two lines");
    EXPECT_EQ(got[2]["parameters"]["Trailer Click"], "") << "an empty value is still sent";
}

TEST_F(FileAnalyticsTest, AFileThatCannotBeWrittenIsLoggedOnceUntilItCanBeAgain) {
    const fs::path folder = dir_ / "not-yet";
    platform::FileAnalytics analytics(folder / "analytics.jsonl", clock_);
    platform::LogCapture log;
    analytics.customEvent("lost", {});
    analytics.customEvent("lost too", {});
    EXPECT_EQ(log.count("cannot append"), 1);

    fs::create_directories(folder);
    analytics.customEvent("kept", {});
    ASSERT_EQ(lines(folder / "analytics.jsonl").size(), 1u);
    EXPECT_EQ(lines(folder / "analytics.jsonl")[0]["name"], "kept");

    fs::remove_all(folder);
    fs::create_directories(folder / "analytics.jsonl");  // a folder where the file should be
    analytics.customEvent("lost again", {});
    EXPECT_EQ(log.count("cannot append"), 2) << "logged again after a success";
}

}  // namespace
