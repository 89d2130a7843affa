#pragma once
// Runs the house-ad module alone, headless, against an ad server (the reference server,
// started in-process, unless another is named), with the real event router, an event sink
// that prints every facade event, an HTTP client that prints every request and report, and
// the recording views. Every line carries the frame it happened in, so a catalogue change
// can be checked without the game.
#include <cstdint>
#include <filesystem>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "ads/vocabulary/DatabaseIds.h"

struct HarnessOptions {
    std::string server;                 // base address ending in "/"; empty: in-process reference server
    std::filesystem::path catalog;      // catalogue folder of the in-process server
    std::filesystem::path dataDir;      // empty: a fresh temporary folder, removed at the end
    orbel::OrbelDatabaseIds::Device device = orbel::OrbelDatabaseIds::Device::Google;
    int frames = 600;
    int fps = 60;
    // Frames take real time, so that answers arrive as in the game; false: as fast as the
    // machine can, except while a request is in flight.
    bool pace = true;
    std::uint64_t seed = 1;
    // (frame, action): an iAdModule operation ("ShowBannerAd", ...) or what the player does
    // to the newest view ("tapBanner", "tapInterstitial", "closeInterstitial",
    // "failBanner", "failInterstitial").
    std::vector<std::pair<std::uint64_t, std::string>> calls;
};

// The actions a call may name.
const std::vector<std::string>& harnessActions();

// Runs the module for the given frames: 0 when it ran; 1 when it could not (the catalogue,
// the data folder or the module cannot be used: one line on `err`, or for the module on
// `out` with its frame), with the temporary folder removed either way.
int runHarness(const HarnessOptions& options, std::ostream& out, std::ostream& err);

// The server address as the requests append their paths to it: with a "/" added when it
// lacks one, as the other tools do.
std::string withTrailingSlash(const std::string& server);
// Whether the address starts with http:// or https://.
bool isWebAddress(const std::string& server);
