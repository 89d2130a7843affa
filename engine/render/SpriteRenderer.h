#pragma once
// Draws a sprite centred on its object, tinted and optionally mirrored.
#include "engine/scene/Component.h"
#include "engine/Math.h"
#include "engine/render/Sprite.h"

namespace engine {

struct Bounds {
    Vec3 center{};
    Vec3 extents{};  // half size, world units
};

class SpriteRenderer : public ComponentOf<SpriteRenderer> {
public:
    // Tracked so that drawing reads the scene's list rather than every component.
    static constexpr TrackedKind kind{"SpriteRenderer"};
    const TrackedKind* trackedKind() const override { return &kind; }

    SpriteRenderer() = default;
    explicit SpriteRenderer(const Sprite* s, int order = 0) : sprite(s), sortingOrder(order) {}

    const Sprite* sprite = nullptr;
    Color color{1, 1, 1, 1};
    bool flipX = false;
    bool flipY = false;
    int sortingOrder = 0;  // higher draws later (on top)

    // World-space box the sprite covers (rotation ignored); zero size without a sprite.
    Bounds bounds() const;
};

// Orthographic camera: shows `orthographicSize` world units above and below its centre;
// the visible width follows the screen's aspect ratio (pixels are always square).
class Camera : public ComponentOf<Camera> {
public:
    float orthographicSize = 21;
    Color backgroundColor{0, 0, 0, 1};
};

// One line of text drawn at its object's position, `size` world units high.
class TextRenderer : public ComponentOf<TextRenderer> {
public:
    static constexpr TrackedKind kind{"TextRenderer"};
    const TrackedKind* trackedKind() const override { return &kind; }

    enum class Align { Left, Center, Right };
    std::string text;
    float size = 1;
    Color color{1, 1, 1, 1};
    Align align = Align::Center;
    int sortingOrder = 100;
};

}  // namespace engine
