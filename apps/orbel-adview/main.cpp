// orbel-adview: shows one house banner or interstitial from a catalogue entry or a cached
// record, in a window or headless with screenshots, and prints every event the view raises.
#include <CLI/CLI.hpp>

#include <iostream>

#include "apps/orbel-adview/AdViewRun.h"
#include "apps/skitterax/ScreenshotOption.h"

int main(int argc, char** argv) {
    CLI::App cli{"Shows one house ad as the game would, printing the view's events"};
    adview::AdViewOptions options;
    std::string type = "banner";
    std::string catalogue;
    std::string recordFile;
    std::string adId;
    bool headless = false;
    std::vector<std::string> shots;
    cli.add_option("--type", type, "banner or interstitial")->check(CLI::IsMember({"banner", "interstitial"}))
        ->capture_default_str();
    auto* fromCatalogue = cli.add_option("--catalogue", catalogue, "reference server catalogue folder (assets/adserver)");
    auto* fromRecord = cli.add_option("--record", recordFile, "cache file of house ads (as orbel-cache write makes)");
    fromCatalogue->excludes(fromRecord);
    cli.add_option("--ad", adId, "id of the ad (default: the first of its type)");
    cli.add_option("--width", options.width, "screen width in pixels")->check(CLI::Range(64, 8192))
        ->capture_default_str();
    cli.add_option("--height", options.height, "screen height in pixels")->check(CLI::Range(64, 8192))
        ->capture_default_str();
    cli.add_option("--dpi", options.dpi, "screen density in dots per inch")->check(CLI::Range(1.0f, 2000.0f))
        ->capture_default_str();
    cli.add_flag("--over-title", options.overTitle, "show the ad over the game's title screen");
    cli.add_flag("--open-links", options.openLinks, "window: open the ad's link on a tap (default: print it only)");
    cli.add_flag("--headless", headless, "run without a window");
    cli.add_option("--frames", options.frames, "frames to run (headless)")->capture_default_str();
    cli.add_option("--fps", options.fps, "frame rate of a headless run")->check(CLI::Range(1.0, 1000.0))
        ->capture_default_str();
    cli.add_option("--input", options.inputScript, "input script (JSON, the game's format) for a headless run");
    cli.add_option("--dump", options.dumpFile, "headless: write one JSON line per frame with the UI layout");
    cli.add_option("--screenshot", shots, "FRAME:out.png, a PNG of that frame (repeatable)");
    cli.set_version_flag("--version", std::string("orbel-adview ") + SKX_VERSION);
    CLI11_PARSE(cli, argc, argv);

    options.kind = type == "banner" ? adview::ViewKind::Banner : adview::ViewKind::Interstitial;
    for (const std::string& s : shots) {
        if (!app::addScreenshot(s, options.screenshots)) {
            std::cerr << "orbel-adview: --screenshot expects FRAME:file.png, got \"" << s << "\"\n";
            return 2;
        }
    }
    if (catalogue.empty() && recordFile.empty()) {
        std::cerr << "orbel-adview: give --catalogue FOLDER or --record FILE\n";
        return 2;
    }
    try {
        options.ad = !catalogue.empty() ? adview::adFromCatalogue(catalogue, options.kind, adId)
                                        : adview::adFromRecordFile(recordFile, adId);
    } catch (const std::exception& e) {
        std::cerr << "orbel-adview: " << e.what() << "\n";
        return 1;
    }
    return headless ? adview::runHeadless(options, std::cout, std::cerr)
                    : adview::runWindow(options, std::cout, std::cerr);
}
