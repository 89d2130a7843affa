#pragma once
// Runs the ad test bench: in a window until it is closed, or headless for a fixed number
// of frames driven by a LabScript. Every facade event, report and script step is printed to
// standard output and, when `eventsFile` is set, written to it as JSON lines (LabEvents.h).
#include <string>

#include "apps/common/RunOptions.h"

namespace adlab {

// Of the shared run options: headless, frames, fps, seed, adServer, dataDir, assetDir (the
// shipped data files; empty: the build's), width, height and pace (headless: Real keeps
// each frame to its real-time slot, as in a window, so that the network's wall-clock limits
// and the frames' clock agree).
struct LabOptions : app::RunOptions {
    LabOptions() {
        frames = 1800;
        pace = app::Pace::Off;
        adServer = "http://127.0.0.1:8642/";
    }

    std::string script;
    std::string eventsFile;
    // Limits of the framework's requests (whole request; a stall gets half); 0: the default.
    double requestSeconds = 0;
};

// Both return the process exit code (2: bad options, script or settings).
int runHeadless(const LabOptions& options);
int runWindow(const LabOptions& options);

}  // namespace adlab
