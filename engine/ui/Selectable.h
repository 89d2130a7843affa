#pragma once
// Base of the elements that take taps (buttons, toggles, sliders). The dispatcher decides
// which one a touch belongs to and calls the pointer hooks below; a selectable never reads
// the input itself. While a touch that began on it is down it is pressed. Its state colour
// tints the image or text on its own element.
#include "engine/scene/Component.h"
#include "engine/Math.h"

namespace engine {
class Object;
}

namespace ui {

class Selectable : public engine::Component {
public:
    bool interactable = true;
    engine::Color normalColor{1, 1, 1, 1};
    engine::Color pressedColor{0.78f, 0.78f, 0.78f, 1};
    engine::Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};

    bool pressed() const { return pressed_; }
    engine::Color stateColor() const;

    // Dispatcher hooks; `pixels` is the touch position (origin bottom left). `over` tells
    // whether the touch ended over this element (or one of its children).
    void pointerDown(engine::Vec2 pixels);
    void pointerDrag(engine::Vec2 pixels);
    void pointerUp(engine::Vec2 pixels, bool over);

protected:
    virtual void onPointerDown(engine::Vec2 /*pixels*/) {}
    virtual void onPointerDrag(engine::Vec2 /*pixels*/) {}
    // A tap: down and up over the element while interactable.
    virtual void onTap() {}

private:
    bool pressed_ = false;
};

// Finds the first descendant of `root` named `name` (depth first, in child order).
engine::Object* findDescendant(engine::Object& root, std::string_view name);

}  // namespace ui
