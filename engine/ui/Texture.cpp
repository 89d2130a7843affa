/*
 * Wraps an image as shared, constant pixels; each texture built from an image takes a new serial,
 * so equal pixels still give distinct textures.
 */
#include "engine/ui/Texture.h"

#include <algorithm>
#include <atomic>
#include <cmath>

namespace ui {
namespace {

std::uint64_t nextSerial() {
    // Atomic, so textures built on different threads cannot draw the same number.
    static std::atomic<std::uint64_t> next{1};
    return next++;
}

// Clamping first keeps the result in 0..255; 0.5 gives 127.5, which rounds to 128.
std::uint8_t channel(float v) { return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }

}  // namespace

Texture::Texture(std::string name, platform::Image image)
    : name_(std::move(name)), image_(std::make_shared<const platform::Image>(std::move(image))), serial_(nextSerial()) {}

std::shared_ptr<Texture> Texture::solid(engine::Color color) {
    platform::Image pixel;
    pixel.width = 1;
    pixel.height = 1;
    pixel.rgba = {channel(color.r), channel(color.g), channel(color.b), channel(color.a)};
    return std::make_shared<Texture>("New Solid", std::move(pixel));
}

}  // namespace ui
