#pragma once
// The choices every app's run shares (the loop, its script, its files), filled from the
// command line by CommandLine and read by AppLoop. Each app keeps its own defaults.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace app {

// How headless frames keep to real time.
enum class Pace {
    Off,       // as fast as the machine can
    Requests,  // only the frames while an HTTP request is in flight take their real duration
    Real,      // every frame takes its real duration, as in a window
};

struct RunOptions {
    bool headless = false;
    std::uint64_t frames = 600;  // headless: frames to run; window: only when framesGiven
    bool framesGiven = false;    // --frames was given: the window closes after that many frames too
    double fps = 60;             // frame rate of a headless run
    Pace pace = Pace::Requests;
    std::uint64_t seed = 1;
    std::string dataDir;
    std::string assetDir;
    std::string inputScript;     // the input script (InputScript.h)
    std::string dumpFile;        // one JSON line per dumped frame
    std::uint64_t dumpEvery = 1;
    std::string frameTimesFile;  // one JSON line per frame: main-thread CPU and phase
    std::vector<std::pair<std::uint64_t, std::string>> screenshots;  // headless: frame, PNG path
    std::string adServer;        // base address ending in "/"; empty: the settings' own
    int width = 540;
    int height = 960;
    bool sizeGiven = false;      // --width or --height given
    float dpi = 0;               // screen density; 0: the app's default
};

}  // namespace app
