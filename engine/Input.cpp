/*
 * Holds one frame's input, puts its touches in finger order and marks whether anything was
 * pressed.
 */
#include "engine/Input.h"

#include <algorithm>

namespace engine {

bool Input::keyDown(const std::string& key) const {
    return std::find(snapshot_.keys.begin(), snapshot_.keys.end(), key) != snapshot_.keys.end();
}

void Input::setSnapshot(InputSnapshot snapshot) {
    snapshot_ = std::move(snapshot);
    // Stable, so touches that share a finger id keep the order they arrived in.
    std::stable_sort(snapshot_.touches.begin(), snapshot_.touches.end(),
                     [](const Touch& a, const Touch& b) { return a.fingerId < b.fingerId; });
    for (const Touch& t : snapshot_.touches) {
        if (t.phase == TouchPhase::Began) snapshot_.anyKeyDown = true;
    }
    if (!snapshot_.keys.empty()) snapshot_.anyKeyDown = true;
}

}  // namespace engine
