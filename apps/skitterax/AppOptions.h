#pragma once
// Command-line choices of the game executable (parsed in main.cpp, nowhere else).
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace app {

struct AppOptions {
    bool headless = false;
    bool demo = false;  // the engine demo scene instead of the game
    std::string renderer = "auto";  // the window's renderer: auto, gl or software
    std::string scene = "splash";  // the game's first scene: "splash" (as a player's start) or "game"
    std::uint64_t frames = 600;
    double fps = 144;
    std::uint64_t seed = 1;
    std::string dataDir;
    std::string assetDir;
    std::string inputScript;
    std::string dumpFile;
    std::string frameTimesFile;  // one line per frame: main-thread CPU and the game's phase
    std::uint64_t dumpEvery = 1;
    std::vector<std::pair<std::uint64_t, std::string>> screenshots;  // frame, PNG path
    std::string adServer;  // overrides the ad settings' server address when set
    bool ads = false;      // a headless run with the ad framework (the window always has it)
    // The simulated ad SDK's behaviour file (platform/adsdk/AdBehaviour.h); relative to the assets.
    std::string adBehaviour = "adsdk/fill-all.json";
    int width = 540;
    int height = 960;
    bool sizeGiven = false;  // --width or --height given: the window opens at that size, not the remembered one
    float dpi = 0;  // screen density; 0: the window's (a headless run takes 96)
};

// Runs the game in a window until it is closed. Returns the process exit code.
int runWindow(const AppOptions& options);
// Runs a fixed number of frames without a window. Returns the process exit code.
int runHeadless(const AppOptions& options);

}  // namespace app
