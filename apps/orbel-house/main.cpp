// orbel-house: runs the house-ad module alone against an ad server and prints every event,
// request, report and view change with its frame.
#include <iostream>
#include <string>

#include <CLI/CLI.hpp>

#include "apps/orbel-house/HouseHarness.h"

int main(int argc, char** argv) {
    CLI::App app{"House-ad module alone against an ad server, headless, printing what it does frame by frame"};
    HarnessOptions options;
    std::string catalog;
    std::string dataDir;
    std::string device = "Google";
    std::vector<std::string> calls;
    app.add_option("--server", options.server,
                   "ad server base address; a \"/\" is added when it lacks one (default: the reference server, "
                   "in-process)");
    app.add_option("--catalog", catalog, "catalogue folder for the in-process reference server");
    app.add_option("--data-dir", dataDir,
                   "data folder holding OrbelAds/ (default: a fresh temporary one); reuse it for a second start");
    app.add_option("--device", device, "Google, Apple or Amazon")
        ->check(CLI::IsMember({"Google", "Apple", "Amazon"}))
        ->capture_default_str();
    app.add_option("--frames", options.frames, "frames to run")->check(CLI::PositiveNumber)->capture_default_str();
    app.add_option("--fps", options.fps, "frames per second")->check(CLI::Range(1, 1000))->capture_default_str();
    app.add_flag("!--no-pace", options.pace,
                 "run frames as fast as possible instead of in real time, except while a request is in flight");
    app.add_option("--seed", options.seed, "seed of the module's and the server's weighted choices")
        ->capture_default_str();
    app.add_option("--call", calls, "FRAME:ACTION, repeatable; ACTION is an iAdModule operation or "
                                    "tapBanner, tapInterstitial, closeInterstitial, failBanner, failInterstitial");
    app.set_version_flag("--version", std::string("orbel-house ") + SKX_VERSION);
    // Exit 2 for a command line that cannot be run, 1 for a run that cannot start.
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        return app.exit(e) == 0 ? 0 : 2;
    }
    if (!options.server.empty() && !isWebAddress(options.server)) {
        std::cerr << "--server must be an http:// or https:// address, got \"" << options.server << "\"\n";
        return 2;
    }
    options.server = withTrailingSlash(options.server);

    options.catalog = catalog;
    options.dataDir = dataDir;
    options.device = *orbel::OrbelDatabaseIds::parseMember<orbel::OrbelDatabaseIds::Device>(device);
    for (const std::string& call : calls) {
        const auto colon = call.find(':');
        bool known = false;
        std::string action = colon == std::string::npos ? "" : call.substr(colon + 1);
        for (const std::string& name : harnessActions()) known = known || name == action;
        std::uint64_t frame = 0;
        try {
            frame = std::stoull(call.substr(0, colon));
        } catch (const std::exception&) {
            known = false;
        }
        if (!known) {
            std::cerr << "--call " << call << ": expected FRAME:ACTION with a known action\n";
            return 2;
        }
        options.calls.emplace_back(frame, action);
    }
    return runHarness(options, std::cout, std::cerr);
}
