#pragma once
// Axis-aligned 2D trigger box. After every fixed step the scene calls onTriggerStay2D on
// the components of both objects of every overlapping pair.
#include "engine/Component.h"
#include "engine/Math.h"

namespace engine {

class TriggerBox2D : public ComponentOf<TriggerBox2D> {
public:
    TriggerBox2D() = default;
    explicit TriggerBox2D(Vec2 boxSize, Vec2 boxOffset = {}) : size(boxSize), offset(boxOffset) {}

    Vec2 size{1, 1};  // full width and height in local units
    Vec2 offset{};

    // World-space box: centre and half extents.
    void bounds(Vec2& centre, Vec2& half) const;
    bool overlaps(const TriggerBox2D& other) const;
};

}  // namespace engine
