#pragma once
// How fast the window loop runs: the rate it sleeps to, from the game's target frame rate
// and what the display offers.
#include <algorithm>

namespace app {

// Frames a second the window loop sleeps to (0 = no sleeping). Without vsync, or when the
// display does not say its refresh rate, the game's target. With vsync the display paces
// the loop; the cap at a twentieth above its refresh rate never holds a frame past its
// refresh, and keeps a driver that takes vsync but does not wait from drawing flat out.
inline int pacingRate(bool vsync, int refreshHz, int targetFps) {
    if (!vsync || refreshHz <= 0) return targetFps;
    const int cap = refreshHz + refreshHz / 20;
    return targetFps > 0 ? std::min(targetFps, cap) : cap;
}

}  // namespace app
