// The shared command line: what a run's options become, and which command lines cannot be
// run (exit code 2) or end at once (0: --help, --version).
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "apps/common/CommandLine.h"

namespace app {
namespace {

struct Parsed {
    std::optional<int> exitCode;
    RunOptions options;
};

Parsed parse(std::vector<std::string> args) {
    Parsed parsed;
    parsed.options.pace = Pace::Real;  // an app's own default
    CommandLine line("tool", "a tool", parsed.options);
    line.addHeadless();
    line.addFrames();
    line.addPace();
    line.addScreenshots();
    line.addAdServer("the ad server");
    line.addScreen(true);
    args.insert(args.begin(), "tool");
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    parsed.exitCode = line.parse(static_cast<int>(argv.size()), argv.data());
    return parsed;
}

TEST(CommandLine, UnusableCommandLinesExitWith2AndHelpAndVersionWith0) {
    const struct {
        std::vector<std::string> args;
        std::optional<int> exitCode;
    } cases[] = {
        {{}, std::nullopt},
        {{"--help"}, 0},
        {{"--version"}, 0},
        {{"--bogus"}, 2},
        {{"--frames", "0"}, 2},
        {{"--frames", "many"}, 2},
        {{"--pace", "sometimes"}, 2},
        {{"--width", "10"}, 2},
        {{"--screenshot", "12"}, 2},
        {{"--screenshot", "x:shot.png"}, 2},
        {{"--screenshot", "12:"}, 2},
        {{"--ad-server", "127.0.0.1:8642"}, 2},
        {{"--ad-server", "ftp://127.0.0.1/"}, 2},
    };
    for (const auto& c : cases) {
        std::string joined;
        for (const std::string& a : c.args) joined += a + " ";
        EXPECT_EQ(parse(c.args).exitCode, c.exitCode) << joined;
    }
}

TEST(CommandLine, TheSharedFlagsFillTheRunOptions) {
    const Parsed defaults = parse({});
    EXPECT_EQ(defaults.options.pace, Pace::Real);
    EXPECT_FALSE(defaults.options.framesGiven);
    EXPECT_FALSE(defaults.options.sizeGiven);
    EXPECT_EQ(defaults.options.adServer, "");

    const Parsed given = parse({"--headless", "--frames", "90", "--pace", "requests", "--screenshot", "5:a.png",
                                "--screenshot", "9:b.png", "--ad-server", "http://127.0.0.1:9", "--height", "640"});
    ASSERT_EQ(given.exitCode, std::nullopt);
    EXPECT_TRUE(given.options.headless);
    EXPECT_EQ(given.options.frames, 90u);
    EXPECT_TRUE(given.options.framesGiven);
    EXPECT_EQ(given.options.pace, Pace::Requests);
    const std::vector<std::pair<std::uint64_t, std::string>> shots = {{5, "a.png"}, {9, "b.png"}};
    EXPECT_EQ(given.options.screenshots, shots);
    EXPECT_EQ(given.options.adServer, "http://127.0.0.1:9/");
    EXPECT_TRUE(given.options.sizeGiven);
    EXPECT_EQ(parse({"--ad-server", "https://ads.example.test/v2/"}).options.adServer, "https://ads.example.test/v2/");
    EXPECT_EQ(parse({"--pace", "off"}).options.pace, Pace::Off);
}

}  // namespace
}  // namespace app
