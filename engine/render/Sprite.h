#pragma once
// A sprite asset: an image with its pixels-per-unit scale, drawn centred on its object.
// Sprites are text pixel art under <assets>/sprites/NAME.txt (format in SpriteLibrary.h).
#include <string>

#include "engine/Math.h"
#include "platform/video/Image.h"
#include "platform/video/Renderer.h"

namespace engine {

struct Sprite {
    std::string name;
    platform::Image image;
    float pixelsPerUnit = 8;
    // Size in world units at scale 1.
    Vec2 worldSize() const {
        return {static_cast<float>(image.width) / pixelsPerUnit, static_cast<float>(image.height) / pixelsPerUnit};
    }
    // Texture made on first draw by the renderer that draws it.
    mutable platform::TextureId texture = 0;
    mutable const platform::Renderer* textureOwner = nullptr;
};

}  // namespace engine
