#pragma once
// Drawing interface the engine renders through: textured quads, filled rectangles and
// text, in pixels with the origin at the top left. One implementation draws with SDL's
// renderer API (a window, or SDL's software renderer on a surface for headless runs);
// the null twin draws nothing.
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/video/Image.h"

namespace platform {

using TextureId = int;  // 0 = none

struct Tint {
    float r = 1, g = 1, b = 1, a = 1;
};

struct Quad {
    TextureId texture = 0;
    float centerX = 0, centerY = 0;  // destination centre, pixels
    float width = 0, height = 0;     // destination size, pixels
    float angleDegrees = 0;          // clockwise on screen
    bool flipX = false;
    bool flipY = false;
    Tint tint;
    // Source rectangle in texels; width 0 = the whole texture.
    int srcX = 0, srcY = 0, srcW = 0, srcH = 0;
    // The texture's pixels when the caller shares them (null: not at hand). A software
    // renderer uses them to keep a scaled copy of a picture that reaches past the screen,
    // made on a worker that holds them for as long as it needs them.
    std::shared_ptr<const Image> pixels;
};

enum class TextAlign { Left, Center, Right };

// A rectangle of whole pixels, origin at the top left.
struct PixelRect {
    int x = 0, y = 0, w = 0, h = 0;
    friend bool operator==(const PixelRect&, const PixelRect&) = default;
    bool empty() const { return w <= 0 || h <= 0; }
};

// The pixels both hold (empty when none).
inline PixelRect intersection(const PixelRect& a, const PixelRect& b) {
    const int left = std::max(a.x, b.x), top = std::max(a.y, b.y);
    const int right = std::min(a.x + a.w, b.x + b.w), bottom = std::min(a.y + a.h, b.y + b.h);
    if (right <= left || bottom <= top) return {};
    return {left, top, right - left, bottom - top};
}

class Renderer {
public:
    virtual ~Renderer() = default;
    virtual int width() const = 0;
    virtual int height() const = 0;
    virtual TextureId createTexture(const Image& image) = 0;
    // The same for pixels the caller shares and never changes: the renderer may keep them
    // and upload them only when a draw needs them.
    virtual TextureId createSharedTexture(std::shared_ptr<const Image> image) { return createTexture(*image); }
    virtual void destroyTexture(TextureId id) = 0;
    // Fills the whole target (the damage, when one is set) with `color`, whatever the clip,
    // and starts a frame.
    virtual void clear(Tint color) = 0;
    virtual void draw(const Quad& quad) = 0;
    virtual void fillRect(float x, float y, float w, float h, Tint color) = 0;
    // Draws one line of text with its baseline box centred vertically on y.
    virtual void drawText(const std::string& text, float x, float y, float pixelHeight, Tint color,
                          TextAlign align) = 0;
    // Limits every later draw call to `clip` (nothing: the whole target) until changed.
    virtual void setClip(std::optional<PixelRect> clip) { (void)clip; }
    // Limits every later draw call, clears included, to `area` as well as to its clip, and
    // present() to showing `area`, until changed (nothing: the whole target). For a target
    // that keeps its picture between presents: a frame that changes a little of it redraws
    // and shows only that. A target whose pixels nobody looks at may ignore it.
    virtual void setDamage(std::optional<PixelRect> area) { (void)area; }
    virtual void present() = 0;
    // Saves what has been drawn since the last clear as PNG.
    virtual bool screenshot(const std::string& path) = 0;

    // Unique for the life of the process, so texture caches can tell renderers apart even
    // when a new one is made at a dead one's address.
    std::uint64_t instanceId() const { return instanceId_; }

private:
    static std::uint64_t nextInstanceId() {
        static std::atomic<std::uint64_t> next{1};
        return next++;
    }
    std::uint64_t instanceId_ = nextInstanceId();
};

std::unique_ptr<Renderer> makeNullRenderer(int width, int height);
// A renderer on an off-screen surface (SDL's software renderer), for headless runs.
std::unique_ptr<Renderer> makeSoftwareRenderer(int width, int height);

}  // namespace platform
