#pragma once
// How fast the loops run: the window's rate from the game's target frame rate and what the
// display offers, and the headless pacing of --pace.

#include <algorithm>
#include <chrono>

#include "apps/common/RunOptions.h"

namespace app {

// The rate a display that reports none (0 Hz: virtual framebuffers, remote desktops) is
// paced at: drawing faster than such a display is shown only burns the processor.
inline constexpr int kUnknownDisplayHz = 60;

// Frames a second the window loop sleeps to (0 = no sleeping). When the display does not
// say its refresh rate, the game's target but no more than kUnknownDisplayHz. Without vsync,
// the game's target. With vsync and a target the display can show, the target. Otherwise
// the display paces the loop, and the sleep is
// capped a twentieth above its refresh rate: that never holds a frame past a refresh
// (a display a little faster than it says would otherwise drop a frame now and then), and
// keeps a driver that takes vsync but does not wait from drawing flat out.
inline int pacingRate(bool vsync, int refreshHz, int targetFps) {
    if (refreshHz <= 0) return targetFps > 0 ? std::min(targetFps, kUnknownDisplayHz) : targetFps;
    if (!vsync) return targetFps;
    if (targetFps > 0 && targetFps < refreshHz) return targetFps;
    return refreshHz + refreshHz / 20;
}

// Paces the window loop to a number of frames a second: waits until the next frame is
// due. A frame that comes late starts the next period from now, so a stall is not made up
// with a burst of frames.
class FramePacer {
public:
    using Clock = std::chrono::steady_clock;

    explicit FramePacer(int framesPerSecond);
    void wait();

private:
    Clock::duration period_;
    Clock::time_point next_ = Clock::now();
};

// Paces a headless run (--pace): after each frame, waits until the frame has taken its real
// duration when the pace asks for it (always, or while requests are in flight), so that
// answers arrive at the game time they would on a device instead of thousands of frames late.
class HeadlessPacer {
public:
    using Clock = std::chrono::steady_clock;

    HeadlessPacer(Pace pace, double frameSeconds);
    void wait(bool requestsInFlight);

private:
    Pace pace_;
    Clock::duration period_;
    Clock::time_point last_ = Clock::now();
};

}  // namespace app
