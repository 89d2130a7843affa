#pragma once
// The example game of docs/INTEGRATING.md: the smallest complete use of the ad framework.
// A headless engine whose one scene carries ExampleAds, the game's glue: it builds the
// providers (house ads drawn by the real house-ad views, the network module over the
// simulated SDK), makes the facade, listens to the banner's events and shows a banner.
#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <string>

namespace example {

struct ExampleOptions {
    // The game's assets: settings/OrbelAdSettings.json and settings/OrbelAdSettings.AdMob.json,
    // the simulated SDK's adsdk/fill-all.json and the fonts the house-ad views draw with.
    std::filesystem::path assets;
    // Where the framework keeps its cache files.
    std::filesystem::path data;
    // The ad server's base address; "": the settings asset's.
    std::string adServer;
    // Frames at most, `fps` a second, each taking its real time, before giving up.
    std::uint64_t frames = 1200;
    double fps = 60;
};

// Runs the game until its banner is up (loaded) or has failed, or the frames run out,
// printing each banner event to `out`, a line each. 0 once the banner was up, else 1.
int runExample(const ExampleOptions& options, std::ostream& out);

}  // namespace example
