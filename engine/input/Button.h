#pragma once
// A tappable rectangle in world space. A tap (touch 0 begins and ends inside it) calls
// onClick. `action` names the button so scripted runs can press it by name.
#include <functional>
#include <string>

#include "engine/scene/Component.h"
#include "engine/Math.h"

namespace engine {

class Button : public ComponentOf<Button> {
public:
    std::string action;
    Vec2 size{4, 2};  // full width and height, local units
    std::function<void(Object& self)> onClick;
    bool interactable = true;

    void update() override;
    // Presses the button as a tap would.
    void press();
    bool contains(Vec2 world) const;

private:
    bool armed_ = false;
};

// Makes `o` a text button: a centred label of `textSize` world units and a Button of `size`
// pressed by `action` in scripted runs, reachable by keys and pads (ui::Focusable).
Button& addTextButton(Object& o, const std::string& label, float textSize, const std::string& action, Vec2 size,
                      std::function<void(Object& self)> onClick);

}  // namespace engine
