#pragma once
// orbel-adview's run: one house banner or interstitial, made through the same view factory
// the house-ad module uses, on an empty scene or over the game's title screen, in a window
// or headless with screenshots. Every event the view raises, and every link it would
// open, is printed with its frame.
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "apps/orbel-adview/AdViewSource.h"

namespace adview {

struct AdViewOptions {
    ViewKind kind = ViewKind::Banner;
    std::shared_ptr<const orbel::OrbelLocalAd> ad;
    int width = 1080;
    int height = 1920;
    float dpi = 420;
    bool overTitle = false;  // the game's title screen behind the view
    bool openLinks = false;  // window only: really open the ad's link on a tap
    // Headless.
    std::uint64_t frames = 300;
    double fps = 60;
    std::string inputScript;  // the game's input-script format (touches, "screen", "call")
    std::string dumpFile;     // one JSON line per frame: frame, real time, the UI layer dump
    std::vector<std::pair<std::uint64_t, std::string>> screenshots;  // frame, PNG path
};

// Returns the process exit code; `out` receives the event lines, errors go to `err`.
int runHeadless(const AdViewOptions& options, std::ostream& out, std::ostream& err);
int runWindow(const AdViewOptions& options, std::ostream& out, std::ostream& err);

}  // namespace adview
