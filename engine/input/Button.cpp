/*
 * Tests world points against a button's scaled rectangle, runs its callback when pressed, and
 * assembles text buttons from their components.
 */
#include "engine/input/Button.h"

#include <cmath>

#include "engine/scene/Object.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Focusable.h"

namespace engine {

bool Button::contains(Vec2 world) const {
    Vec3 p = object().position();
    Vec3 s = object().transform().lossyScale();
    // Edges count as inside: a width of 4 at scale 2 reaches 4 units either side of the centre.
    return std::abs(world.x - p.x) <= std::abs(size.x * s.x) * 0.5f && std::abs(world.y - p.y) <= std::abs(size.y * s.y) * 0.5f;
}

void Button::press() {
    // Calling an empty std::function would throw.
    if (interactable && onClick) onClick(object());
}

Button& addTextButton(Object& o, const std::string& label, float textSize, const std::string& action, Vec2 size,
                      std::function<void(Object& self)> onClick) {
    auto& text = o.add<TextRenderer>();
    text.text = label;
    text.size = textSize;
    auto& button = o.add<Button>();
    button.action = action;
    button.size = size;
    button.onClick = std::move(onClick);
    o.add<ui::Focusable>();
    return button;
}

}  // namespace engine
