#pragma once
// Command-line choices of the game executable (parsed in main.cpp, nowhere else).
#include <string>

#include "apps/common/RunOptions.h"

namespace app {

struct AppOptions : RunOptions {
    AppOptions() { fps = 144; }

    bool demo = false;  // the engine demo scene instead of the game
    std::string renderer = "auto";  // the window's renderer: auto, gl or software
    std::string scene = "splash";  // the game's first scene: "splash" (as a player's start) or "game"
    bool ads = false;      // a headless run with the ad framework (the window always has it)
    // The simulated ad SDK's behaviour file (platform/adsdk/AdBehaviour.h); relative to the assets.
    std::string adBehaviour = "adsdk/fill-all.json";
};

// Runs the game in a window until it is closed. Returns the process exit code.
int runWindow(const AppOptions& options);
// Runs a fixed number of frames without a window. Returns the process exit code.
int runHeadless(const AppOptions& options);

}  // namespace app
