#pragma once
// orbel-adview's run: one house banner or interstitial, made through the same view factory
// the house-ad module uses, on an empty scene or over the game's title screen, in a window
// or headless with screenshots. Every event the view raises, and every link it would
// open, is printed with its frame.
#include <iosfwd>
#include <memory>

#include "apps/common/RunOptions.h"
#include "apps/orbel-adview/AdViewSource.h"

namespace adview {

struct AdViewOptions : app::RunOptions {
    AdViewOptions() {
        frames = 300;
        fps = 60;
        pace = app::Pace::Off;
        width = 1080;
        height = 1920;
        dpi = 420;
    }

    ViewKind kind = ViewKind::Banner;
    std::shared_ptr<const orbel::OrbelLocalAd> ad;
    bool overTitle = false;  // the game's title screen behind the view
    bool openLinks = false;  // window only: really open the ad's link on a tap
    // The dump (--dump): one JSON line per frame: frame, real time, the UI layer dump.
};

// Returns the process exit code; `out` receives the event lines, errors go to `err`.
int runHeadless(const AdViewOptions& options, std::ostream& out, std::ostream& err);
int runWindow(const AdViewOptions& options, std::ostream& out, std::ostream& err);

}  // namespace adview
