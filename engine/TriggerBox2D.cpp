/*
 * Derives a world-space box from the object's position and scale, ignoring rotation, and compares
 * two boxes axis by axis; boxes that just touch overlap.
 */
#include "engine/TriggerBox2D.h"

#include <cmath>

#include "engine/Object.h"

namespace engine {

void TriggerBox2D::bounds(Vec2& centre, Vec2& half) const {
    const Transform& t = object().transform();
    Vec3 scale = t.lossyScale();
    Vec3 p = t.position();
    centre = {p.x + offset.x * scale.x, p.y + offset.y * scale.y};
    // abs keeps the extents positive when a negative scale mirrors the object.
    half = {std::abs(size.x * scale.x) * 0.5f, std::abs(size.y * scale.y) * 0.5f};
}

bool TriggerBox2D::overlaps(const TriggerBox2D& other) const {
    Vec2 c1, h1, c2, h2;
    bounds(c1, h1);
    other.bounds(c2, h2);
    return std::abs(c1.x - c2.x) <= h1.x + h2.x && std::abs(c1.y - c2.y) <= h1.y + h2.y;
}

}  // namespace engine
