/*
 * Blends one colour over a rectangle of a 32-bit SDL surface by having pixman composite a
 * repeating one-pixel image onto the surface's own memory. A caller asks draws() first, then
 * blend() cuts the rectangle to what shows, gets the pixman image of the target and rewrites the
 * colour pixel. When blend() returns false nothing was drawn, and the caller has to fill by other
 * means.
 */
#include "platform/video/SurfaceFill.h"

#include <pixman.h>

#include <algorithm>
#include <cmath>

namespace platform {
namespace {

// Anything but ARGB8888 is taken as XRGB8888, so the format must have passed draws().
pixman_format_code_t pixmanFormat(Uint32 format) {
    return format == SDL_PIXELFORMAT_ARGB8888 ? PIXMAN_a8r8g8b8 : PIXMAN_x8r8g8b8;
}

// A channel times alpha, truncated as SDL premultiplies a blended fill's colour: then only
// the pixel × (1 − alpha) term is rounded differently.
std::uint32_t premultiplied(Uint8 channel, Uint8 alpha) { return static_cast<std::uint32_t>(channel) * alpha / 255; }

}  // namespace

SurfaceFill::SurfaceFill() {
    // The image reads colourPixel_ in place: storing a new value there changes the colour without
    // a new image.
    colour_ = pixman_image_create_bits(PIXMAN_a8r8g8b8, 1, 1, &colourPixel_, sizeof colourPixel_);
    // Without the repeat, only the first pixel of a fill would get colour.
    if (colour_ != nullptr) pixman_image_set_repeat(colour_, PIXMAN_REPEAT_NORMAL);
}

SurfaceFill::~SurfaceFill() {
    if (target_ != nullptr) pixman_image_unref(target_);
    if (colour_ != nullptr) pixman_image_unref(colour_);
}

bool SurfaceFill::draws(const SDL_Surface& target) {
    const Uint32 format = target.format->format;
    // The pixels are written without locking, and pixman needs rows that are whole 32-bit words
    // apart.
    return (format == SDL_PIXELFORMAT_XRGB8888 || format == SDL_PIXELFORMAT_ARGB8888) && !SDL_MUSTLOCK(&target) &&
           target.pixels != nullptr && target.pitch % 4 == 0;
}

pixman_image* SurfaceFill::targetImage(SDL_Surface& target) {
    if (target_ != nullptr && targetPixels_ == target.pixels && targetW_ == target.w && targetH_ == target.h &&
        targetPitch_ == target.pitch && targetFormat_ == target.format->format) {
        return target_;
    }
    // Unref frees only pixman's wrapper; the pixels stay the surface's.
    if (target_ != nullptr) pixman_image_unref(target_);
    target_ = pixman_image_create_bits_no_clear(pixmanFormat(target.format->format), target.w, target.h,
                                                static_cast<std::uint32_t*>(target.pixels), target.pitch);
    targetPixels_ = target.pixels;
    targetW_ = target.w, targetH_ = target.h, targetPitch_ = target.pitch;
    targetFormat_ = target.format->format;
    return target_;
}

bool SurfaceFill::blend(SDL_Surface& target, const SDL_FRect& rect, const std::optional<PixelRect>& clip,
                        SDL_Color color) {
    if (!std::isfinite(rect.x) || !std::isfinite(rect.y) || !std::isfinite(rect.w) || !std::isfinite(rect.h)) {
        return false;
    }
    // SDL's covered pixels, worked out in doubles so that a rectangle far past the target
    // clips instead of overflowing; then cut to the clip and the target.
    const double left = std::trunc(rect.x), top = std::trunc(rect.y);
    // At x 10.7 and width 5.9 this covers columns 10 to 14; a width below 1 still covers one.
    const double right = left + std::max(std::trunc(static_cast<double>(rect.w)), 1.0);
    const double bottom = top + std::max(std::trunc(static_cast<double>(rect.h)), 1.0);
    double x0 = 0, y0 = 0, x1 = target.w, y1 = target.h;
    if (clip) {
        x0 = std::max(x0, static_cast<double>(clip->x));
        y0 = std::max(y0, static_cast<double>(clip->y));
        x1 = std::min(x1, static_cast<double>(clip->x) + clip->w);
        y1 = std::min(y1, static_cast<double>(clip->y) + clip->h);
    }
    x0 = std::max(x0, left), y0 = std::max(y0, top);
    x1 = std::min(x1, right), y1 = std::min(y1, bottom);
    // True, so that the caller does not draw it again.
    if (x1 <= x0 || y1 <= y0) return true;  // nothing of it shows

    pixman_image* destination = targetImage(target);
    if (destination == nullptr || colour_ == nullptr) return false;
    // OVER takes premultiplied colour: red 200 at alpha 128 is stored as 100.
    colourPixel_ = static_cast<std::uint32_t>(color.a) << 24 | premultiplied(color.r, color.a) << 16 |
                   premultiplied(color.g, color.a) << 8 | premultiplied(color.b, color.a);
    const int x = static_cast<int>(x0), y = static_cast<int>(y0);
    pixman_image_composite32(PIXMAN_OP_OVER, colour_, nullptr, destination, 0, 0, 0, 0, x, y,
                             static_cast<int>(x1) - x, static_cast<int>(y1) - y);
    ++fillsDrawn_;
    return true;
}

}  // namespace platform
