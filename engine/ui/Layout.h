#pragma once
// UI layout as one pure computation: a layer's rectangle is the screen in its units, and
// each element's rectangle follows from its anchor, pivot, anchored position and size and
// its parent's rectangle. Run once per frame by the UI system, and by anyone who needs
// rectangles that are current right now (it allocates nothing).
#include "engine/input/Input.h"
#include "engine/Math.h"
#include "engine/ui/Element.h"

namespace engine {
class Object;
}

namespace ui {

class Scaler;

class Layout {
public:
    // Rectangle of a child inside `parent` (both in the same units).
    static Rect place(const Rect& parent, engine::Vec2 anchor, engine::Vec2 pivot, engine::Vec2 anchoredPosition,
                      engine::Vec2 size);
    // Pixels per unit of a layer with `scaler` (null: 1) on `screen`.
    static float scaleOf(const Scaler* scaler, const engine::ScreenInfo& screen);
    // Lays out the layer carried by `layerObject` and every element below it. Elements of
    // a nested layer are left to that layer; objects without an element end the walk.
    static void layOut(engine::Object& layerObject, const engine::ScreenInfo& screen);
    // The nearest object at or above `object` that carries a layer, or null.
    static engine::Object* layerObjectOf(const engine::Object& object);

private:
    static void layOutChildren(engine::Object& parent, const Rect& parentUnits, float scale);
};

}  // namespace ui
