#pragma once
// The window's events as the engine's input: touch-screen fingers as touches with their
// own ids, and else the desktop mouse as touches: the left button is finger 0, the right
// button finger 1. Turns per-frame button state into touch phases (began, moved,
// stationary, ended). A click shorter than a frame becomes a touch that begins in one frame
// and ends in the next, so taps reach buttons and tap-to-fire like any other touch. Keys,
// game pads and the focus pass through.
#include "engine/input/Input.h"
#include "platform/video/Window.h"

namespace engine {

class MouseTouches {
public:
    // `screenHeight` flips the window's top-left origin to the engine's bottom-left.
    InputSnapshot snapshot(const platform::WindowEvents& events, int screenHeight);

private:
    struct Finger {
        bool down = false;
        bool releasePending = false;  // a press began and ended within one frame
        Vec2 last{};
    };
    void track(int id, bool down, bool clicked, Vec2 position, InputSnapshot& out);
    Finger fingers_[2];
};

}  // namespace engine
