#pragma once
// How fast the window loop runs: the rate it sleeps to, from the game's target frame rate
// and what the display offers.

#include <algorithm>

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

}  // namespace app
