#pragma once
// Axis-aligned 2D trigger box. After every fixed step the scene calls onTriggerStay2D on
// the components of both objects of every overlapping pair.
#include "engine/scene/Component.h"
#include "engine/Math.h"

namespace engine {

class TriggerBox2D : public ComponentOf<TriggerBox2D> {
public:
    TriggerBox2D() = default;
    explicit TriggerBox2D(Vec2 boxSize, Vec2 boxOffset = {}) : size(boxSize), offset(boxOffset) {}

    static constexpr TrackedKind kind{"TriggerBox2D"};
    const TrackedKind* trackedKind() const override { return &kind; }

    Vec2 size{1, 1};  // full width and height in local units
    Vec2 offset{};

    // Where the object stands in the world: what the box's bounds follow from.
    struct Placement {
        Vec3 position;
        Vec3 scale;
    };
    Placement placement() const;

    // World-space box: centre and half extents.
    void bounds(Vec2& centre, Vec2& half) const;
    void bounds(const Placement& at, Vec2& centre, Vec2& half) const;
    bool overlaps(const TriggerBox2D& other) const;
    // Same, with both objects' placements already known.
    bool overlaps(const Placement& at, const TriggerBox2D& other, const Placement& otherAt) const;
};

}  // namespace engine
