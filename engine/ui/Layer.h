#pragma once
// An overlay UI layer: the root of a tree of elements, drawn over the whole screen after
// the scene, in sort order (higher on top; equal orders in creation order). The layer's
// own rectangle is the screen, in UI units of its scaler (Scaler.h; none: 1 pixel a unit).
#include "engine/scene/Component.h"
#include "engine/Math.h"
#include "engine/ui/Rect.h"

namespace ui {

class Layer : public engine::ComponentOf<Layer> {
public:
    static constexpr engine::TrackedKind kind{"Layer"};
    const engine::TrackedKind* trackedKind() const override { return &kind; }

    int sortOrder = 0;

    // From the last layout: pixels per UI unit and the screen in units.
    float scale() const { return scale_; }
    const Rect& rect() const { return rect_; }
    void setLaidOut(float scale, const Rect& units) {
        scale_ = scale;
        rect_ = units;
    }

private:
    float scale_ = 1;
    Rect rect_;
};

}  // namespace ui
