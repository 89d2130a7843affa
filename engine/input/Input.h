#pragma once
// Input as data: one snapshot per frame, made by the window (touches, mouse as touches,
// keys, game pads) or by a headless input script. Positions are pixels with the origin at
// the bottom left. Keys carry SDL's key names ("Left", "Space", "Return", "Escape", "A"),
// pad buttons the names of PadState below.
#include <string>
#include <string_view>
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

// Every connected game pad taken together: the buttons held on any of them, and the left
// stick of the one pushed furthest. Buttons: "A", "B", "X", "Y", "Back", "Start",
// "DPadUp", "DPadDown", "DPadLeft", "DPadRight". Stick axes run -1..1, y up.
struct PadState {
    std::vector<std::string> buttons;
    Vec2 stick{};
};

struct InputSnapshot {
    std::vector<Touch> touches;     // ordered by finger id
    std::vector<std::string> keys;  // keys held down this frame (a key tapped within the frame too)
    bool anyKeyDown = false;        // set by Input: a key or pad button went down or a touch began
    PadState pad;
    bool focusLost = false;         // the window or app lost the focus (moved to the background)
};

class Input {
public:
    int touchCount() const { return static_cast<int>(snapshot_.touches.size()); }
    // Touch by index (0 = the first finger down); index must be < touchCount().
    const Touch& getTouch(int index) const { return snapshot_.touches.at(static_cast<std::size_t>(index)); }
    bool anyKeyDown() const { return snapshot_.anyKeyDown; }
    // Held this frame / went down this frame (held now, not in the frame before).
    bool keyDown(std::string_view key) const;
    bool keyPressed(std::string_view key) const;
    bool padDown(std::string_view button) const;
    bool padPressed(std::string_view button) const;
    bool focusLost() const { return snapshot_.focusLost; }

    // The desktop controls: the direction the arrows, WASD, the d-pad and the left stick
    // (past its dead zone) push the ship, each axis -1..1; and whether Space or pad A is
    // held to fire.
    Vec2 steering() const;
    bool fireHeld() const;
    const ScreenInfo& screen() const { return screen_; }

    void setSnapshot(InputSnapshot snapshot);
    void setScreen(ScreenInfo screen) { screen_ = screen; }
    const InputSnapshot& snapshot() const { return snapshot_; }

private:
    InputSnapshot snapshot_;
    std::vector<std::string> pressedKeys_;
    std::vector<std::string> pressedPad_;
    ScreenInfo screen_;
};

}  // namespace engine
