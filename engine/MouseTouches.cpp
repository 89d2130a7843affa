/*
 * Turns the two mouse buttons into touches, left as finger 0 and right as finger 1, by comparing
 * each button with what fingers_ kept from the previous call. Each call to snapshot() advances
 * that state, so it belongs once in a frame.
 */
#include "engine/MouseTouches.h"

namespace engine {

void MouseTouches::track(int id, bool down, bool clicked, Vec2 position, InputSnapshot& out) {
    Finger& f = fingers_[id];
    if (f.releasePending) {
        // Ends last frame's short click; a press made meanwhile begins on the next frame.
        out.touches.push_back({id, TouchPhase::Ended, f.last});
        f = Finger{};
        return;
    }
    if (down && !f.down) {
        out.touches.push_back({id, TouchPhase::Began, position});
    } else if (down) {
        bool moved = position.x != f.last.x || position.y != f.last.y;
        out.touches.push_back({id, moved ? TouchPhase::Moved : TouchPhase::Stationary, position});
    } else if (f.down) {
        out.touches.push_back({id, TouchPhase::Ended, position});
    } else if (clicked) {
        // Pressed and released between two frames: Began goes out now, and Ended follows on the
        // next call at this position.
        out.touches.push_back({id, TouchPhase::Began, position});
        f.releasePending = true;
    }
    f.down = down;
    f.last = position;
}

InputSnapshot MouseTouches::snapshot(const platform::WindowEvents& events, int screenHeight) {
    InputSnapshot out;
    // Flips y to a bottom-left origin: with a height of 960, mouse y 100 becomes 860.
    Vec2 position{events.mouseX, static_cast<float>(screenHeight) - events.mouseY};
    track(0, events.leftDown, events.leftClicked, position, out);
    track(1, events.rightDown, events.rightClicked, position, out);
    out.keys = events.keysPressed;
    return out;
}

}  // namespace engine
