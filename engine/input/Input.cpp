/*
 * Compares each new snapshot with the one before to tell keys and buttons that just went down from
 * those still held, and merges keys, d-pad and stick into one steering direction. The queries read
 * what the last setSnapshot() stored. It belongs once in a frame: passing the same snapshot twice
 * empties the pressed lists.
 */
#include "engine/input/Input.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

// Stick travel that counts as resting: worn sticks rarely settle at exactly zero.
constexpr float stickDeadZone = 0.25f;

bool holds(const std::vector<std::string>& names, std::string_view name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

// Names in `now` that are not in `before`.
std::vector<std::string> wentDown(const std::vector<std::string>& now, const std::vector<std::string>& before) {
    std::vector<std::string> down;
    for (const std::string& n : now) {
        // The second test keeps a name listed twice in `now` from being reported twice.
        if (!holds(before, n) && !holds(down, n)) down.push_back(n);
    }
    return down;
}

// Opposite directions held together cancel to 0.
float axis(bool negative, bool positive) { return (positive ? 1.0f : 0.0f) - (negative ? 1.0f : 0.0f); }

// A stick axis past the dead zone, rescaled so that it still reaches 1.
float stickAxis(float value) {
    const float magnitude = std::abs(value);
    if (magnitude <= stickDeadZone) return 0;
    // Measured from the edge of the dead zone, so output rises from 0 without a jump: 0.625 gives
    // 0.5 and -1 gives -1.
    return std::copysign(std::min((magnitude - stickDeadZone) / (1 - stickDeadZone), 1.0f), value);
}

}  // namespace

bool Input::keyDown(std::string_view key) const { return holds(snapshot_.keys, key); }
bool Input::keyPressed(std::string_view key) const { return holds(pressedKeys_, key); }
bool Input::padDown(std::string_view button) const { return holds(snapshot_.pad.buttons, button); }
bool Input::padPressed(std::string_view button) const { return holds(pressedPad_, button); }

Vec2 Input::steering() const {
    const float x = axis(keyDown("Left") || keyDown("A") || padDown("DPadLeft"),
                         keyDown("Right") || keyDown("D") || padDown("DPadRight"));
    const float y = axis(keyDown("Down") || keyDown("S") || padDown("DPadDown"),
                         keyDown("Up") || keyDown("W") || padDown("DPadUp"));
    const float sx = stickAxis(snapshot_.pad.stick.x);
    const float sy = stickAxis(snapshot_.pad.stick.y);
    // Keys and stick add up, so each axis is cut back to full deflection.
    return {std::clamp(x + sx, -1.0f, 1.0f), std::clamp(y + sy, -1.0f, 1.0f)};
}

bool Input::fireHeld() const { return keyDown("Space") || padDown("A"); }

void Input::setSnapshot(InputSnapshot snapshot) {
    // Both comparisons must come before the move below, which replaces the previous frame's names.
    pressedKeys_ = wentDown(snapshot.keys, snapshot_.keys);
    pressedPad_ = wentDown(snapshot.pad.buttons, snapshot_.pad.buttons);
    snapshot_ = std::move(snapshot);
    std::stable_sort(snapshot_.touches.begin(), snapshot_.touches.end(),
                     [](const Touch& a, const Touch& b) { return a.fingerId < b.fingerId; });
    // Uses the newly pressed lists, so a key that is merely held does not set the flag again.
    snapshot_.anyKeyDown = snapshot_.anyKeyDown || !pressedKeys_.empty() || !pressedPad_.empty();
    for (const Touch& t : snapshot_.touches) {
        if (t.phase == TouchPhase::Began) snapshot_.anyKeyDown = true;
    }
}

}  // namespace engine
