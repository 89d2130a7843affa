#pragma once
// The rectangle of one UI element, in UI units of its layer. The anchor is a point of the
// parent's rectangle ((0, 0) bottom left, (1, 1) top right); the pivot is a point of the
// element's own rectangle; the anchored position is the offset from the anchor point to
// the pivot; the size is the element's own size. Layout (Layout.h) turns these into the
// rectangle below, once per frame and whenever asked; nothing else writes it.
#include "engine/scene/Component.h"
#include "engine/Math.h"
#include "engine/ui/Rect.h"

namespace ui {

class Element : public engine::ComponentOf<Element> {
public:
    engine::Vec2 anchor{0.5f, 0.5f};
    engine::Vec2 pivot{0.5f, 0.5f};
    engine::Vec2 anchoredPosition{};
    engine::Vec2 size{100, 100};

    // Where the last layout put the element: in units of its layer, and in screen pixels.
    const Rect& rect() const { return rect_; }
    const Rect& pixelRect() const { return pixelRect_; }

    // Offset of the pivot from the parent's pivot, whatever the anchor (units).
    engine::Vec2 localPosition() const;
    void setLocalPosition(engine::Vec2 local);
    // Pivot in screen pixels (origin bottom left), as the current screen lays it out.
    engine::Vec2 screenPosition() const;
    void setScreenPosition(engine::Vec2 pixels);

    // Written by Layout only.
    void setLaidOut(const Rect& units, const Rect& pixels) {
        rect_ = units;
        pixelRect_ = pixels;
    }

private:
    // Lays out this element's layer for the current screen so the parent's rectangle is current.
    void layOutLayer() const;
    Rect rect_;
    Rect pixelRect_;
};

}  // namespace ui
