/*
 * Builds one frame's input from the window's events. Reported fingers take over completely: the
 * mouse buttons are only run through track() in a frame without any. What track() emits depends on
 * the state fingers_ kept from the frame before, so snapshot() belongs once in each frame; a
 * second call would turn a fresh press into a stationary touch or end a short click early.
 */
#include "engine/input/MouseTouches.h"

namespace engine {
namespace {

TouchPhase phaseOf(platform::FingerPhase phase) {
    switch (phase) {
        case platform::FingerPhase::Began: return TouchPhase::Began;
        case platform::FingerPhase::Moved: return TouchPhase::Moved;
        case platform::FingerPhase::Stationary: return TouchPhase::Stationary;
        case platform::FingerPhase::Ended: break;
    }
    return TouchPhase::Ended;
}

}  // namespace

void MouseTouches::track(int id, bool down, bool clicked, Vec2 position, InputSnapshot& out) {
    Finger& f = fingers_[id];
    if (f.releasePending) {
        // Ends last frame's short click; a press made meanwhile begins on the next frame.
        out.touches.push_back({id, TouchPhase::Ended, f.last});
        // Clearing down as well makes a button that is still held next frame count as a new press.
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
        // Up now and up last frame, yet clicked: this frame emits Began, and the next call emits
        // Ended at the same position.
        out.touches.push_back({id, TouchPhase::Began, position});
        f.releasePending = true;
    }
    f.down = down;
    f.last = position;
}

InputSnapshot MouseTouches::snapshot(const platform::WindowEvents& events, int screenHeight) {
    InputSnapshot out;
    const float h = static_cast<float>(screenHeight);
    if (!events.fingers.empty()) {
        // With a height of 600, a window y of 100 becomes 500.
        for (const platform::Finger& f : events.fingers) out.touches.push_back({f.id, phaseOf(f.phase), {f.x, h - f.y}});
    } else {
        Vec2 position{events.mouseX, h - events.mouseY};
        track(0, events.leftDown, events.leftClicked, position, out);
        track(1, events.rightDown, events.rightClicked, position, out);
    }
    out.keys = events.keys;
    out.pad.buttons = events.padButtons;
    out.pad.stick = {events.stickX, events.stickY};
    out.focusLost = events.focusLost;
    return out;
}

}  // namespace engine
