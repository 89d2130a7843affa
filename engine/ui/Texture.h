#pragma once
// Pixels an image element draws. Made in code (solid colours, decoded ad pictures) or
// loaded by name (Resources.h); shared by the elements that show it. The renderer's copy
// is made on first draw and released after the last owner lets go (Painter.h).
#include <cstdint>
#include <memory>
#include <string>

#include "engine/Math.h"
#include "platform/video/Image.h"

namespace ui {

class Texture {
public:
    Texture(std::string name, platform::Image image);

    // A new 1×1 texture named "New Solid" whose one pixel has `color`.
    static std::shared_ptr<Texture> solid(engine::Color color);

    const std::string& name() const { return name_; }
    const platform::Image& image() const { return *image_; }
    // The pixels for a renderer to share (they never change).
    const std::shared_ptr<const platform::Image>& sharedImage() const { return image_; }
    int width() const { return image_->width; }
    int height() const { return image_->height; }
    // Unique for the life of the process (the renderer-side cache keys on it).
    std::uint64_t serial() const { return serial_; }

private:
    std::string name_;
    std::shared_ptr<const platform::Image> image_;
    std::uint64_t serial_;
};

}  // namespace ui
