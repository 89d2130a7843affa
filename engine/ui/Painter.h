#pragma once
// Draws UI layers: one walk per layer in drawing order (a parent before its children,
// siblings in order), issuing plain draw calls with the clip of every clip mask above.
// Keeps the renderer's copy of each texture, made on first draw and released once the
// texture has no owner left. A frame with nothing new allocates nothing.
#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include "engine/ui/Element.h"
#include "platform/video/Renderer.h"

namespace engine {
class Object;
}

namespace ui {

class Texture;

class Painter {
public:
    // `layersBottomFirst`: layer objects in drawing order, laid out for a screen
    // `screenHeight` pixels high.
    void draw(const std::vector<engine::Object*>& layersBottomFirst, platform::Renderer& renderer, int screenHeight);

private:
    struct Upload {
        std::weak_ptr<Texture> owner;
        std::uint64_t renderer = 0;
        platform::TextureId id = 0;
    };
    void drawTree(engine::Object& node, const std::optional<Rect>& clip, float scale);
    void drawElement(engine::Object& node, const Rect& pixels, float scale);
    void applyClip(const std::optional<Rect>& clip);
    platform::PixelRect wholePixels(const Rect& r) const;
    void fill(const Rect& r, platform::Tint tint);
    platform::TextureId textureFor(const std::shared_ptr<Texture>& texture);
    void releaseUnowned();
    float top(const Rect& r) const { return static_cast<float>(screenHeight_) - (r.y + r.h); }

    std::unordered_map<std::uint64_t, Upload> uploads_;
    platform::Renderer* renderer_ = nullptr;
    int screenHeight_ = 0;
    std::optional<platform::PixelRect> clipSet_;
    std::uint64_t draws_ = 0;
};

}  // namespace ui
