// skitterax: the game in a window, or a headless run (see README "How to replay a run").
#include "apps/common/CommandLine.h"
#include "apps/skitterax/AppOptions.h"
#include "platform/Log.h"

// Collects the command-line options into one AppOptions object and hands it to either the headless
// runner or the window runner, whose result becomes the exit code of the process. Options come
// partly from the CommandLine helpers and partly from direct calls on its CLI::App; the order that
// matters is that all are registered before parse runs, and that the run mode is read only after
// it.
int main(int argc, char** argv) {
    app::AppOptions options;
    app::CommandLine line("skitterax", "Skitterax", options);
    CLI::App& cli = line.cli();
    line.addHeadless();
    cli.add_flag("--demo", options.demo, "run the engine demo scene instead of the game");
    cli.add_option("--renderer", options.renderer,
                   "window renderer: auto (GL unless it is a software rasteriser), gl or software")
        ->check(CLI::IsMember({"auto", "gl", "software"}));
    cli.add_option("--scene", options.scene, "first scene: splash (as a player starts) or game (skips the splash)")
        ->check(CLI::IsMember({"splash", "game"}));
    line.addFrames();
    line.addPace();
    line.addSeed("seed of the gameplay random source");
    line.addDataDir("folder for preferences and the ad cache (default: the desktop's data folder)");
    line.addAssets();
    line.addInput();
    line.addDump();
    line.addFrameTimes();
    line.addScreenshots();
    line.addAdServer("base address of the ad server (default: the ad settings' own)");
    cli.add_option("--ad-behaviour", options.adBehaviour, "the simulated ad SDK's behaviour file, relative to the assets")
        ->capture_default_str();
    cli.add_flag("--ads", options.ads, "headless: run the ads too (the run then depends on network timing)");
    line.addScreen(true, "screen density in dots per inch (0: the window's; headless 96)");
    line.addLogLevel();
    // A filled optional ends the program here with that code, before the log is set up or a run
    // starts. The test is on the optional and not on its number, so a code of 0 ends it too.
    if (std::optional<int> code = line.parse(argc, argv)) return *code;
    // A player's window session reads its log against the clock; headless logs stay comparable.
    platform::Log::setStderrTimestamps(!options.headless);
    return options.headless ? app::runHeadless(options) : app::runWindow(options);
}
