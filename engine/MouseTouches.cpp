#include "engine/MouseTouches.h"

namespace engine {

void MouseTouches::track(int id, bool down, bool clicked, Vec2 position, InputSnapshot& out) {
    Finger& f = fingers_[id];
    if (down && !f.down) {
        out.touches.push_back({id, TouchPhase::Began, position});
    } else if (down) {
        bool moved = position.x != f.last.x || position.y != f.last.y;
        out.touches.push_back({id, moved ? TouchPhase::Moved : TouchPhase::Stationary, position});
    } else if (f.down || clicked) {
        // A press released within one frame still shows up, as an ended touch.
        out.touches.push_back({id, TouchPhase::Ended, position});
    }
    f.down = down;
    f.last = position;
}

InputSnapshot MouseTouches::snapshot(const platform::WindowEvents& events, int screenHeight) {
    InputSnapshot out;
    Vec2 position{events.mouseX, static_cast<float>(screenHeight) - events.mouseY};
    track(0, events.leftDown, events.leftClicked, position, out);
    track(1, events.rightDown, events.rightClicked, position, out);
    out.keys = events.keysPressed;
    return out;
}

}  // namespace engine
