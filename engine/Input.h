#pragma once
// Input as data: one snapshot per frame, made by the window (mouse as touches) or by a
// headless input script. Positions are pixels with the origin at the bottom left.
#include <string>
#include <vector>

#include "engine/Math.h"

namespace engine {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int fingerId = 0;
    TouchPhase phase = TouchPhase::Began;
    Vec2 position{};
};

enum class Orientation { Portrait, PortraitUpsideDown, LandscapeLeft, LandscapeRight };

struct ScreenInfo {
    int width = 540;
    int height = 960;
    float dpi = 96;
    Orientation orientation = Orientation::Portrait;
};

// A screen of that size, on its side (landscape) when wider than tall.
inline ScreenInfo screenOfSize(int width, int height, float dpi = 96) {
    ScreenInfo s;
    s.width = width;
    s.height = height;
    s.dpi = dpi;
    s.orientation = width > height ? Orientation::LandscapeLeft : Orientation::Portrait;
    return s;
}

struct InputSnapshot {
    std::vector<Touch> touches;     // ordered by finger id
    std::vector<std::string> keys;  // keys pressed this frame
    bool anyKeyDown = false;        // a key press or a touch began this frame
};

class Input {
public:
    int touchCount() const { return static_cast<int>(snapshot_.touches.size()); }
    // Touch by index (0 = the first finger down); index must be < touchCount().
    const Touch& getTouch(int index) const { return snapshot_.touches.at(static_cast<std::size_t>(index)); }
    bool anyKeyDown() const { return snapshot_.anyKeyDown; }
    bool keyDown(const std::string& key) const;
    const ScreenInfo& screen() const { return screen_; }

    void setSnapshot(InputSnapshot snapshot);
    void setScreen(ScreenInfo screen) { screen_ = screen; }
    const InputSnapshot& snapshot() const { return snapshot_; }

private:
    InputSnapshot snapshot_;
    ScreenInfo screen_;
};

}  // namespace engine
