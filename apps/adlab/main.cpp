// adlab: the ad framework's test bench (see apps/adlab/README.md).
#include "apps/adlab/LabRun.h"
#include "apps/common/CommandLine.h"

int main(int argc, char** argv) {
    // Must outlive the command line object, which keeps a reference to it and has CLI11 write
    // parsed values straight into its fields.
    adlab::LabOptions options;
    app::CommandLine line("adlab", "adlab: the ad framework's test bench", options);
    CLI::App& cli = line.cli();
    line.addHeadless();
    line.addFrames();
    line.addPace();
    line.addSeed("seed of the framework's random choices");
    cli.add_option("--script", options.script, "script of button presses, screen and SDK behaviour changes, awaits");
    cli.add_option("--events", options.eventsFile, "also write every event and report here (JSON lines)");
    line.addAdServer("base address of the ad server");
    line.addDataDir("folder for preferences and the ad cache (default: adlab/ in the desktop's data folder)");
    line.addAssets();
    cli.add_option("--request-seconds", options.requestSeconds, "time limit of each ad request (0: the default, 30)")
        ->check(CLI::Range(0.1, 600.0));
    // False leaves out --dpi; only --width and --height are registered.
    line.addScreen(false);
    // A value here ends the program before a run starts: 0 after --help or --version, 2 for a
    // refused command line. An empty result means options is complete, with the checks made after
    // parsing already applied.
    if (std::optional<int> code = line.parse(argc, argv)) return *code;
    return options.headless ? adlab::runHeadless(options) : adlab::runWindow(options);
}
