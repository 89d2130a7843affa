/*
 * Converts the pivot between its stored form, an offset from the anchor point, and two others: an
 * offset from the parent's pivot, and screen pixels. Each getter and setter lays out the layer
 * first and then reads the parent's frame, because the sums need the parent's current rectangle.
 * The setters write only anchoredPosition, so the element's own rectangle changes at the next
 * layout.
 */
#include "engine/ui/Element.h"

#include "engine/Engine.h"
#include "engine/scene/Object.h"
#include "engine/ui/Layer.h"
#include "engine/ui/Layout.h"

namespace ui {
namespace {

// The rectangle and pivot of the parent as the last layout left them.
struct ParentFrame {
    Rect units;
    engine::Vec2 pivot{0.5f, 0.5f};
    float scale = 1;
};

ParentFrame parentFrame(const engine::Object& self) {
    ParentFrame frame;
    engine::Object* layerObject = Layout::layerObjectOf(self);
    if (layerObject != nullptr) frame.scale = layerObject->get<Layer>()->scale();
    engine::Object* parent = self.parent();
    if (parent == nullptr) return frame;
    // A layer supplies only a rectangle, so the default centre pivot stands.
    if (const Layer* layer = parent->get<Layer>()) {
        frame.units = layer->rect();
    } else if (const Element* e = parent->get<Element>()) {
        frame.units = e->rect();
        frame.pivot = e->pivot;
    }
    return frame;
}

}  // namespace

void Element::layOutLayer() const {
    engine::Object* layerObject = Layout::layerObjectOf(object());
    if (layerObject == nullptr || object().scene() == nullptr || !object().scene()->hasEngine()) return;
    Layout::layOut(*layerObject, object().scene()->engine().input().screen());
}

engine::Vec2 Element::localPosition() const {
    layOutLayer();
    ParentFrame p = parentFrame(object());
    // With anchor x 1, parent pivot x 0.5, parent width 200 and offset -10, the result is 90.
    return {(anchor.x - p.pivot.x) * p.units.w + anchoredPosition.x, (anchor.y - p.pivot.y) * p.units.h + anchoredPosition.y};
}

void Element::setLocalPosition(engine::Vec2 local) {
    layOutLayer();
    ParentFrame p = parentFrame(object());
    anchoredPosition = {local.x - (anchor.x - p.pivot.x) * p.units.w, local.y - (anchor.y - p.pivot.y) * p.units.h};
}

engine::Vec2 Element::screenPosition() const {
    layOutLayer();
    ParentFrame p = parentFrame(object());
    return {(p.units.x + anchor.x * p.units.w + anchoredPosition.x) * p.scale,
            (p.units.y + anchor.y * p.units.h + anchoredPosition.y) * p.scale};
}

void Element::setScreenPosition(engine::Vec2 pixels) {
    layOutLayer();
    ParentFrame p = parentFrame(object());
    // At scale 2, pixel 300 is unit 150; parent x 20 and anchor 0.5 of width 200 leave an offset
    // of 30.
    anchoredPosition = {pixels.x / p.scale - p.units.x - anchor.x * p.units.w,
                        pixels.y / p.scale - p.units.y - anchor.y * p.units.h};
}

}  // namespace ui
