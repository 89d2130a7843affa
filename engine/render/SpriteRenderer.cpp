/*
 * Computes a sprite's world box; 16 pixels at 8 per unit with scale -2 give half width 2, since
 * abs() removes mirroring.
 */
#include "engine/render/SpriteRenderer.h"

#include <cmath>

#include "engine/scene/Object.h"

namespace engine {

Bounds SpriteRenderer::bounds() const {
    Bounds b;
    b.center = object().position();
    if (sprite == nullptr) return b;
    Vec2 size = sprite->worldSize();
    Vec3 scale = object().transform().lossyScale();
    b.extents = {std::abs(size.x * scale.x) * 0.5f, std::abs(size.y * scale.y) * 0.5f, 0};
    return b;
}

}  // namespace engine
