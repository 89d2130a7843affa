// orbel-house: runs the house-ad module alone against an ad server and prints every event,
// request, report and view change with its frame.
#include <iostream>
#include <string>

#include "apps/common/CommandLine.h"
#include "apps/orbel-house/HouseHarness.h"

int main(int argc, char** argv) {
    HarnessOptions options;
    app::CommandLine line("orbel-house",
                          "House-ad module alone against an ad server, headless, printing what it does frame by frame", options);
    CLI::App& cli = line.cli();
    std::string catalog;
    // Read as text and converted after parsing; the default must be one of the names the option
    // check accepts.
    std::string device = "Google";
    std::vector<std::string> calls;
    line.addAdServer("ad server base address (default: the reference server, in-process)");
    cli.add_option("--catalog", catalog, "catalogue folder for the in-process reference server");
    line.addDataDir("data folder holding OrbelAds/ (default: a fresh temporary one); reuse it for a second start");
    cli.add_option("--device", device, "Google, Apple or Amazon")->check(CLI::IsMember({"Google", "Apple", "Amazon"}));
    line.addFrames(false);
    line.addPace();
    line.addSeed("seed of the module's and the server's weighted choices");
    cli.add_option("--call", calls, "FRAME:ACTION, repeatable; ACTION is an iAdModule operation or "
                                    "tapBanner, tapInterstitial, closeInterstitial, failBanner, failInterstitial");
    // Exit 2 for a command line that cannot be run, 1 for a run that cannot start.
    if (std::optional<int> code = line.parse(argc, argv)) return *code;

    options.catalog = catalog;
    // Dereferenced without a test because IsMember above admits only these three names, so each
    // must also be a member name of Device.
    options.device = *orbel::OrbelDatabaseIds::parseMember<orbel::OrbelDatabaseIds::Device>(device);
    for (const std::string& call : calls) {
        // For "120:tapBanner" the colon is at 3, giving frame 120 and action "tapBanner". Without
        // a colon the action is empty, matches no name and is refused.
        const auto colon = call.find(':');
        bool known = false;
        std::string action = colon == std::string::npos ? "" : call.substr(colon + 1);
        for (const std::string& name : harnessActions()) known = known || name == action;
        std::uint64_t frame = 0;
        try {
            // stoull throws when the text doesn't start with a number or the number is too large.
            // Both cases clear the flag, so they end in the same message as an unknown action.
            frame = std::stoull(call.substr(0, colon));
        } catch (const std::exception&) {
            known = false;
        }
        if (!known) {
            std::cerr << "orbel-house: --call " << call << ": expected FRAME:ACTION with a known action\n";
            // The first bad call ends the program before anything has been started, so no part of
            // the list runs.
            return 2;
        }
        options.calls.emplace_back(frame, action);
    }
    return runHarness(options, std::cout, std::cerr);
}
