/*
 * Computes rectangles top down: layOut derives the layer's scale and its screen rectangle in
 * units, stores both on the layer, then recurses through the children, placing each inside its
 * parent's unit rectangle. Results are written into the Layer and Element components, where
 * drawing code reads them, so layout has to run before anything uses those rectangles.
 */
#include "engine/ui/Layout.h"

#include <algorithm>

#include "engine/scene/Object.h"
#include "engine/ui/Layer.h"
#include "engine/ui/Scaler.h"

namespace ui {

Rect Layout::place(const Rect& parent, engine::Vec2 anchor, engine::Vec2 pivot, engine::Vec2 anchoredPosition,
                   engine::Vec2 size) {
    // The pivot point lands at the anchor plus the offset. In an 800 by 600 parent at the origin,
    // anchor and pivot {1, 1}, offset {-10, -10} and size {100, 50} put the pivot at (790, 590)
    // and the corner at (690, 540).
    float pivotX = parent.x + anchor.x * parent.w + anchoredPosition.x;
    float pivotY = parent.y + anchor.y * parent.h + anchoredPosition.y;
    return {pivotX - pivot.x * size.x, pivotY - pivot.y * size.y, size.x, size.y};
}

float Layout::scaleOf(const Scaler* scaler, const engine::ScreenInfo& screen) {
    return scaler != nullptr && scaler->enabled() ? scaler->scaleFor(screen) : 1.0f;
}

void Layout::layOut(engine::Object& layerObject, const engine::ScreenInfo& screen) {
    Layer* layer = layerObject.get<Layer>();
    if (layer == nullptr) return;
    float scale = scaleOf(layerObject.get<Scaler>(), screen);
    float w = static_cast<float>(std::max(screen.width, 0));
    float h = static_cast<float>(std::max(screen.height, 0));
    Rect units{0, 0, w / scale, h / scale};
    layer->setLaidOut(scale, units);
    if (Element* own = layerObject.get<Element>()) {
        // The layer's own element covers the screen; its fields say so in dumps.
        own->anchor = {0.5f, 0.5f};
        own->pivot = {0.5f, 0.5f};
        own->anchoredPosition = {0, 0};
        own->size = {units.w, units.h};
        // The pixel rectangle takes the screen size directly instead of units times scale, so no
        // rounding error creeps in at the screen's edges.
        own->setLaidOut(units, {0, 0, w, h});
    }
    layOutChildren(layerObject, units, scale);
}

void Layout::layOutChildren(engine::Object& parent, const Rect& parentUnits, float scale) {
    for (engine::Object* child : parent.children()) {
        if (child->get<Layer>() != nullptr) continue;
        Element* e = child->get<Element>();
        if (e == nullptr) continue;
        Rect units = place(parentUnits, e->anchor, e->pivot, e->anchoredPosition, e->size);
        e->setLaidOut(units, {units.x * scale, units.y * scale, units.w * scale, units.h * scale});
        layOutChildren(*child, units, scale);
    }
}

engine::Object* Layout::layerObjectOf(const engine::Object& object) {
    for (const engine::Object* o = &object; o != nullptr; o = o->parent()) {
        if (o->get<Layer>() != nullptr) return const_cast<engine::Object*>(o);
    }
    return nullptr;
}

}  // namespace ui
