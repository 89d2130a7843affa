#pragma once
// A tappable rectangle in world space, a hit area of the scene's ui::Dispatcher: a tap (a
// touch that begins and ends inside it, with no UI element and no nearer world button over
// it) calls onClick. `action` names the button so scripted runs can press it by name.
#include <functional>
#include <string>

#include "engine/scene/Component.h"
#include "engine/Math.h"

namespace engine {

class Button : public ComponentOf<Button> {
public:
    static constexpr TrackedKind kind{"WorldButton"};
    const TrackedKind* trackedKind() const override { return &kind; }

    std::string action;
    Vec2 size{4, 2};  // full width and height, local units
    std::function<void(Object& self)> onClick;
    // A button that is not interactable takes no taps: they reach what lies below it.
    bool interactable = true;

    // Presses the button as a tap would.
    void press();
    bool contains(Vec2 world) const;
};

// Makes `o` a text button: a centred label of `textSize` world units and a Button of `size`
// pressed by `action` in scripted runs, reachable by keys and pads (ui::Focusable).
Button& addTextButton(Object& o, const std::string& label, float textSize, const std::string& action, Vec2 size,
                      std::function<void(Object& self)> onClick);

}  // namespace engine
