#pragma once
// Translucent solid fills blended straight into a 32-bit surface by pixman, whose SIMD paths
// for OVER with a solid source run at memory speed (SDL's software renderer blends a fill's
// pixels one by one, about 2.8 ns each: 1.45 ms for a full-screen dim at 540 × 960). A fill
// covers exactly the pixels SDL's software renderer fills for the same rectangle, and every
// channel comes out within one level of SDL's (pixman rounds where SDL truncates).
#include <SDL.h>

#include <cstdint>
#include <optional>

#include "platform/video/Renderer.h"

union pixman_image;

namespace platform {

class SurfaceFill {
public:
    SurfaceFill();
    ~SurfaceFill();
    SurfaceFill(const SurfaceFill&) = delete;
    SurfaceFill& operator=(const SurfaceFill&) = delete;

    // Whether fills into `target` are drawn here: 32-bit XRGB8888 or ARGB8888 pixels that
    // need no lock. Other surfaces are left to SDL.
    static bool draws(const SDL_Surface& target);

    // Blends `color` (straight alpha) over the pixels of `target` that SDL's software renderer
    // fills for `rect` (its position and size each truncated towards zero, the size at least
    // one pixel), inside `clip` (target pixels) if given, as SDL's BLEND mode does: colour ×
    // alpha + pixel × (1 − alpha), and in ARGB8888 alpha + pixel alpha × (1 − alpha).
    // `target` must be one `draws` accepts. False, nothing drawn: the rectangle is not finite
    // or pixman cannot wrap the target; SDL is left to draw it.
    bool blend(SDL_Surface& target, const SDL_FRect& rect, const std::optional<PixelRect>& clip, SDL_Color color);

    // Fills blended here so far (tests: which path drew).
    std::uint64_t fillsDrawn() const { return fillsDrawn_; }

private:
    pixman_image* targetImage(SDL_Surface& target);

    // pixman's view of the last target's pixels, made again when the surface is another.
    pixman_image* target_ = nullptr;
    const void* targetPixels_ = nullptr;
    int targetW_ = 0, targetH_ = 0, targetPitch_ = 0;
    Uint32 targetFormat_ = 0;
    // The fill's colour: one premultiplied pixel repeated, which pixman treats as a solid
    // source; rewritten for each fill, so no fill allocates.
    std::uint32_t colourPixel_ = 0;
    pixman_image* colour_ = nullptr;
    std::uint64_t fillsDrawn_ = 0;
};

}  // namespace platform
