// orbel-adview: shows one house banner or interstitial from a catalogue entry or a cached
// record, in a window or headless with screenshots, and prints every event the view raises.
#include <iostream>

#include "apps/common/CommandLine.h"
#include "apps/orbel-adview/AdViewRun.h"
#include "platform/files/Paths.h"

// Exit code 2 means no ad source was given and 1 that the ad could not be obtained; otherwise the
// code comes from the parser or from the run.
int main(int argc, char** argv) {
    adview::AdViewOptions options;
    app::CommandLine line("orbel-adview", "Shows one house ad as the game would, printing the view's events", options);
    CLI::App& cli = line.cli();
    std::string type = "banner";
    std::string catalog;
    std::string recordFile;
    std::string adId;
    // Other values are refused while parsing, which is why the later test can treat whatever is
    // not "banner" as an interstitial.
    cli.add_option("--type", type, "banner or interstitial")->check(CLI::IsMember({"banner", "interstitial"}));
    auto* fromCatalog = cli.add_option("--catalog", catalog, "reference server catalogue folder (assets/adserver)");
    auto* fromRecord = cli.add_option("--record", recordFile, "cache file of house ads (as orbel-cache write makes)");
    // Giving both sources is a parse error; giving neither is not, so that case is checked by hand
    // after parsing.
    fromCatalog->excludes(fromRecord);
    cli.add_option("--ad", adId, "id of the ad (default: the first of its type)");
    line.addScreen(true);
    cli.add_flag("--over-title", options.overTitle, "show the ad over the game's title screen");
    cli.add_flag("--open-links", options.openLinks, "window: open the ad's link on a tap (default: print it only)");
    line.addHeadless();
    line.addFrames();
    line.addPace();
    line.addAssets();
    line.addInput();
    line.addDump();
    line.addFrameTimes();
    line.addScreenshots();
    if (std::optional<int> code = line.parse(argc, argv)) return *code;

    // Has to happen before the run starts, since the engine loads its assets from
    // platform::assetPath().
    if (!options.assetDir.empty()) platform::setAssetPath(options.assetDir);
    options.kind = type == "banner" ? adview::ViewKind::Banner : adview::ViewKind::Interstitial;
    if (catalog.empty() && recordFile.empty()) {
        std::cerr << "orbel-adview: give --catalog FOLDER or --record FILE\n";
        return 2;
    }
    // The ad is fetched before any engine or window exists, so a wrong folder, file or id ends
    // with just a message.
    try {
        options.ad = !catalog.empty() ? adview::adFromCatalogue(catalog, options.kind, adId)
                                      : adview::adFromRecordFile(recordFile, adId);
    } catch (const std::exception& e) {
        std::cerr << "orbel-adview: " << e.what() << "\n";
        return 1;
    }
    return options.headless ? adview::runHeadless(options, std::cout, std::cerr)
                            : adview::runWindow(options, std::cout, std::cerr);
}
