// skitterax: the game in a window, or a headless run (see README "How to replay a run").
#include <CLI/CLI.hpp>

#include <iostream>

#include "apps/skitterax/AppOptions.h"
#include "apps/skitterax/ScreenshotOption.h"
#include "platform/Log.h"

int main(int argc, char** argv) {
    app::AppOptions options;
    std::vector<std::string> shots;
    CLI::App cli{"Skitterax"};
    cli.add_flag("--headless", options.headless, "run without a window");
    cli.add_flag("--demo", options.demo, "run the engine demo scene instead of the game");
    cli.add_option("--renderer", options.renderer,
                   "window renderer: auto (GL unless it is a software rasteriser), gl or software")
        ->check(CLI::IsMember({"auto", "gl", "software"}));
    cli.add_option("--scene", options.scene, "first scene: splash (as a player starts) or game (skips the splash)")
        ->check(CLI::IsMember({"splash", "game"}));
    cli.add_option("--frames", options.frames, "frames to run (headless)");
    cli.add_option("--fps", options.fps, "frame rate of a headless run")->check(CLI::Range(1.0, 1000.0));
    cli.add_option("--seed", options.seed, "seed of the gameplay random source");
    cli.add_option("--data-dir", options.dataDir, "folder for preferences and the ad cache");
    cli.add_option("--assets", options.assetDir, "folder of the game's data files");
    cli.add_option("--input", options.inputScript, "input script (JSON) for a headless run");
    cli.add_option("--dump", options.dumpFile, "write one JSON line per dumped frame here");
    cli.add_option("--frame-times", options.frameTimesFile,
                   "write each frame's main-thread CPU time and game phase here (one JSON line a frame)");
    cli.add_option("--dump-every", options.dumpEvery, "dump every K-th frame")->check(CLI::PositiveNumber);
    cli.add_option("--screenshot", shots, "FRAME:out.png, a PNG of that frame (repeatable)");
    cli.add_option("--ad-server", options.adServer, "base address of the ad server (ends with /)");
    cli.add_option("--ad-behaviour", options.adBehaviour, "the simulated ad SDK's behaviour file, relative to the assets")
        ->capture_default_str();
    cli.add_flag("--ads", options.ads, "headless: run the ads too (the run then depends on network timing)");
    cli.add_option("--width", options.width, "window width in pixels")->check(CLI::Range(64, 8192));
    cli.add_option("--height", options.height, "window height in pixels")->check(CLI::Range(64, 8192));
    cli.add_option("--dpi", options.dpi, "screen density in dots per inch (default: the window's; headless 96)")
        ->check(CLI::Range(1.0f, 2000.0f));
    std::string logLevel = "info";
    cli.add_option("--log-level", logLevel, "lowest level written to stderr: info, warning or error")
        ->check(CLI::IsMember({"info", "warning", "error"}));
    cli.set_version_flag("--version", std::string("skitterax ") + SKX_VERSION);
    CLI11_PARSE(cli, argc, argv);
    platform::Log::setStderrThreshold(platform::parseLogLevel(logLevel).value_or(platform::LogLevel::Info));
    // A player's window session reads its log against the clock; headless logs stay comparable.
    platform::Log::setStderrTimestamps(!options.headless);

    options.sizeGiven = cli.count("--width") + cli.count("--height") > 0;
    for (const std::string& s : shots) {
        if (!app::addScreenshot(s, options.screenshots)) {
            std::cerr << "skitterax: --screenshot expects FRAME:file.png, got \"" << s << "\"\n";
            return 2;
        }
    }
    return options.headless ? app::runHeadless(options) : app::runWindow(options);
}
