/*
 * Tests world-space boxes for overlap. Calls without a Placement walk the object's parents to
 * compute one; the others reuse a known one. Rotation does not turn the box.
 */
#include "engine/scene/TriggerBox2D.h"

#include <cmath>

#include "engine/scene/Object.h"

namespace engine {

TriggerBox2D::Placement TriggerBox2D::placement() const {
    const Transform& t = object().transform();
    return {t.position(), t.lossyScale()};
}

void TriggerBox2D::bounds(Vec2& centre, Vec2& half) const { bounds(placement(), centre, half); }

void TriggerBox2D::bounds(const Placement& at, Vec2& centre, Vec2& half) const {
    centre = {at.position.x + offset.x * at.scale.x, at.position.y + offset.y * at.scale.y};
    // A negative scale mirrors the object, so abs keeps the extents positive: size 2 at scale -3
    // gives half 3.
    half = {std::abs(size.x * at.scale.x) * 0.5f, std::abs(size.y * at.scale.y) * 0.5f};
}

bool TriggerBox2D::overlaps(const TriggerBox2D& other) const { return overlaps(placement(), other, other.placement()); }

bool TriggerBox2D::overlaps(const Placement& at, const TriggerBox2D& other, const Placement& otherAt) const {
    Vec2 c1, h1, c2, h2;
    bounds(at, c1, h1);
    other.bounds(otherAt, c2, h2);
    // Boxes that only touch count as overlapping.
    return std::abs(c1.x - c2.x) <= h1.x + h2.x && std::abs(c1.y - c2.y) <= h1.y + h2.y;
}

}  // namespace engine
