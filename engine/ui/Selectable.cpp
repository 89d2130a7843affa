/*
 * Keeps the pressed state between pointer calls and turns a press and release over the element
 * into onTap. Drags and releases count only after a pointerDown that was accepted while
 * interactable.
 */
#include "engine/ui/Selectable.h"

#include "engine/scene/Object.h"

namespace ui {

engine::Color Selectable::stateColor() const {
    if (!interactable) return disabledColor;
    return pressed_ ? pressedColor : normalColor;
}

void Selectable::pointerDown(engine::Vec2 pixels) {
    if (!interactable) return;
    pressed_ = true;
    onPointerDown(pixels);
}

void Selectable::pointerDrag(engine::Vec2 pixels) {
    if (pressed_ && interactable) onPointerDrag(pixels);
}

void Selectable::pointerUp(engine::Vec2 /*pixels*/, bool over) {
    bool wasPressed = pressed_;
    // Cleared before onTap and whatever the outcome, so a tap handler sees the control released
    // and a control disabled mid-press does not stay pressed.
    pressed_ = false;
    if (wasPressed && over && interactable) onTap();
}

engine::Object* findDescendant(engine::Object& root, std::string_view name) {
    for (engine::Object* child : root.children()) {
        if (child->name() == name) return child;
        if (engine::Object* found = findDescendant(*child, name)) return found;
    }
    return nullptr;
}

}  // namespace ui
