#pragma once
// Runs the ad test bench: in a window until it is closed, or headless for a fixed number
// of frames driven by a LabScript. Every facade event, report and script step is printed to
// standard output and, when `eventsFile` is set, written to it as JSON lines (LabEvents.h).
#include <cstdint>
#include <string>

namespace adlab {

struct LabOptions {
    bool headless = false;
    std::uint64_t frames = 1800;
    double fps = 60;
    std::uint64_t seed = 1;
    std::string script;
    std::string eventsFile;
    std::string adServer = "http://127.0.0.1:8642/";
    std::string dataDir;
    std::string assetDir;  // the shipped data files; empty: the build's
    // Headless: each frame waits for its real-time slot, as in a window, so that the
    // network's wall-clock limits and the frames' clock agree.
    bool pace = false;
    // Limits of the framework's requests (whole request; a stall gets half); 0: the default.
    double requestSeconds = 0;
    int width = 540;
    int height = 960;
};

// Both return the process exit code (2: bad options, script or settings).
int runHeadless(const LabOptions& options);
int runWindow(const LabOptions& options);

}  // namespace adlab
