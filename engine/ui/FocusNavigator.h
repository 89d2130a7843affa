#pragma once
// Keyboard and game-pad navigation between the Focusable controls of the topmost screen
// (the highest UI layer that holds any; world-space buttons count as lying beneath every
// layer). The focus shows only once a navigation key or pad button has been used, and
// hides again when a touch begins, so a game played by touch looks exactly as it always
// did. After a press that opens or closes a screen, the focus moves to the new screen's
// default. The scene is walked only on a frame with a navigation input and the one after a
// press.
#include <vector>

#include "engine/Math.h"
#include "engine/scene/ObjectRef.h"
#include "engine/ui/Rect.h"

namespace engine {
class Engine;
class Input;
class Object;
}  // namespace engine
namespace platform {
class Renderer;
}

namespace ui {

class FocusNavigator {
public:
    enum class Outcome { None, Handled, PauseRequested };

    // Acts on this frame's navigation input: moves the focus, presses, goes back. Escape or
    // pad B with no back control on the screen, and P or pad Start, ask for a pause (or, while
    // paused, for the game to resume). `touched`: a touch began this frame, on the UI or not
    // (it hides the focus).
    Outcome handle(engine::Engine& engine, bool touched);

    // The control with the visible focus; null when none shows.
    engine::Object* focused() const;
    // Draws a frame around the focused control.
    void draw(engine::Engine& engine, platform::Renderer& renderer) const;

private:
    struct Target {
        engine::Object* object;
        int layer;
        Rect pixels;
    };

    void collect(engine::Engine& engine);
    void focusDefault();
    void press(engine::Object& o);
    const Target* current() const;
    void move(engine::Vec2 direction);
    void step(int delta);
    static bool adjust(engine::Object& o, float direction);

    std::vector<Target> targets_;  // the topmost screen's controls, top to bottom, left to right
    engine::ObjectRef focus_;
    bool visible_ = false;
    bool recheck_ = false;  // a press may have changed the screen: find the focus a place on it
};

// Where a control lies on screen, in pixels (origin bottom left); false when it has no place.
bool controlRect(engine::Engine& engine, const engine::Object& o, Rect& out);

}  // namespace ui
