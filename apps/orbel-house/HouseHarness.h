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
#include "apps/common/RunOptions.h"

// Of the shared run options: adServer (base address ending in "/"; empty: the in-process
// reference server), dataDir (empty: a fresh temporary folder, removed at the end), frames,
// fps, seed and pace (real by default, so that answers arrive as in the game).
struct HarnessOptions : app::RunOptions {
    HarnessOptions() { pace = app::Pace::Real; }

    std::filesystem::path catalog;      // catalogue folder of the in-process server
    orbel::OrbelDatabaseIds::Device device = orbel::OrbelDatabaseIds::Device::Google;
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
