// adlab: the ad framework's test bench (see apps/adlab/README.md).
#include <CLI/CLI.hpp>

#include "apps/adlab/LabRun.h"

int main(int argc, char** argv) {
    adlab::LabOptions options;
    CLI::App cli{"adlab: the ad framework's test bench"};
    cli.add_flag("--headless", options.headless, "run without a window");
    cli.add_option("--frames", options.frames, "frames to run (headless)");
    cli.add_option("--fps", options.fps, "frame rate of a headless run")->check(CLI::Range(1.0, 1000.0));
    cli.add_option("--seed", options.seed, "seed of the framework's random choices");
    cli.add_option("--script", options.script, "script of button presses, screen and SDK behaviour changes");
    cli.add_option("--events", options.eventsFile, "also write every event and report here (JSON lines)");
    cli.add_option("--ad-server", options.adServer, "base address of the ad server");
    cli.add_option("--data-dir", options.dataDir, "folder for preferences and the ad cache");
    cli.add_option("--assets", options.assetDir, "folder of the shipped data files");
    cli.add_flag("--pace", options.pace, "headless: keep each frame to its real-time slot");
    cli.add_option("--request-seconds", options.requestSeconds, "time limit of each ad request (default 30)")
        ->check(CLI::Range(0.1, 600.0));
    cli.add_option("--width", options.width, "screen width in pixels")->check(CLI::Range(64, 8192));
    cli.add_option("--height", options.height, "screen height in pixels")->check(CLI::Range(64, 8192));
    cli.set_version_flag("--version", std::string("adlab ") + SKX_VERSION);
    CLI11_PARSE(cli, argc, argv);
    return options.headless ? adlab::runHeadless(options) : adlab::runWindow(options);
}
