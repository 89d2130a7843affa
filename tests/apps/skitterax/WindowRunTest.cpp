// The game in a real window (on a virtual X server) takes the same input script as a
// headless run: its calls press the game's buttons and its awaits hold it until the state
// says so. Skipped where there is no Xvfb.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "tests/adserver/ServerProcess.h"

namespace {

namespace fs = std::filesystem;

int waitForExit(pid_t pid) {
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

TEST(WindowRun, TheWindowTakesTheInputScriptsCallsAndAwaits) {
    const fs::path xvfb = "/usr/bin/Xvfb";
    if (!fs::exists(xvfb)) GTEST_SKIP() << "no " << xvfb;
    const fs::path dir = fs::temp_directory_path() / ("skx-window-run-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    adserver::test::Process display =
        adserver::test::spawn({xvfb.string(), "-displayfd", "1", "-screen", "0", "640x1000x24", "-nolisten", "tcp"},
                              (dir / "xvfb.log").string());
    ASSERT_GT(display.pid, 0);
    const std::string number = adserver::test::firstLine(display.out);
    ASSERT_FALSE(number.empty()) << "Xvfb gave no display";
    setenv("DISPLAY", (":" + number.substr(0, number.find('\n'))).c_str(), 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    // In a sanitized build: what the system's D-Bus library keeps from SDL's video start-up
    // is not the game's leak.
    setenv("LSAN_OPTIONS", "suppressions=" SKX_WINDOW_LEAKS, 1);

    std::ofstream(dir / "script.json") << R"([{"frame": 3, "call": "startGame"},
        {"frame": 4, "await": "/controller/GameOver", "equals": false}])";
    // Nothing listens on port 9: the ads fail at once and the game plays on.
    adserver::test::Process game = adserver::test::spawn(
        {SKX_GAME_EXE, "--scene", "game", "--renderer", "software", "--width", "270", "--height", "480", "--frames",
         "30", "--data-dir", (dir / "data").string(), "--ad-server", "http://127.0.0.1:9/", "--input",
         (dir / "script.json").string(), "--dump", (dir / "run.jsonl").string()},
        (dir / "game.log").string());
    ASSERT_GT(game.pid, 0);
    const int exitCode = waitForExit(game.pid);
    std::fclose(game.out);
    adserver::test::stopAndWait(display);

    std::ifstream log(dir / "game.log");
    EXPECT_EQ(exitCode, 0) << std::string(std::istreambuf_iterator<char>(log), {});
    int lines = 0;
    std::string awaited;
    std::ifstream dump(dir / "run.jsonl");
    for (std::string line; std::getline(dump, line); ++lines) {
        const nlohmann::json frame = nlohmann::json::parse(line);
        if (frame.contains("awaited")) awaited = frame["awaited"];
    }
    EXPECT_EQ(lines, 30);
    EXPECT_EQ(awaited, "/controller/GameOver == false");
    std::error_code ec;
    fs::remove_all(dir, ec);
}

}  // namespace
