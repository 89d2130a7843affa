#include "platform/video/ScaledCopies.h"

#include "platform/Log.h"

namespace platform {
namespace {

SDL_Rect sourceOf(const Quad& quad, const Image& pixels) {
    const SDL_Rect whole{0, 0, pixels.width, pixels.height};
    if (quad.srcW <= 0) return whole;
    const SDL_Rect asked{quad.srcX, quad.srcY, quad.srcW, quad.srcH};
    SDL_Rect src{};
    SDL_IntersectRect(&asked, &whole, &src);
    return src;
}

// The destination in whole pixels, as SDL's software renderer takes a float rectangle.
SDL_Rect destinationOf(const Quad& quad) {
    const float x = quad.centerX - quad.width * 0.5f;
    const float y = quad.centerY - quad.height * 0.5f;
    return {static_cast<int>(x), static_cast<int>(y), static_cast<int>(quad.width), static_cast<int>(quad.height)};
}

bool within(const SDL_Rect& r, int width, int height) {
    return r.x >= 0 && r.y >= 0 && r.x + r.w <= width && r.y + r.h <= height;
}

// Whether every pixel of `rows` rows of `width` RGBA pixels, `pitch` bytes apart, is opaque.
bool opaqueRows(const std::uint8_t* first, int pitch, int width, int rows) {
    for (int y = 0; y < rows; ++y) {
        const std::uint8_t* row = first + static_cast<std::ptrdiff_t>(y) * pitch;
        for (int x = 0; x < width; ++x) {
            if (row[x * 4 + 3] != 255) return false;
        }
    }
    return true;
}

}  // namespace

ScaledCopies::~ScaledCopies() {
    for (auto& [key, copy] : copies_) SDL_DestroyTexture(copy.texture);
}

std::optional<ScaledCopies::Placed> ScaledCopies::copyFor(TextureId id, const Quad& quad, Uint8 alpha, int width,
                                                          int height, const std::optional<PixelRect>& clip) {
    if (quad.pixels == nullptr || quad.angleDegrees != 0 || quad.flipX || quad.flipY) return std::nullopt;
    const SDL_Rect src = sourceOf(quad, *quad.pixels);
    const SDL_Rect dst = destinationOf(quad);
    if (src.w <= 0 || src.h <= 0 || dst.w <= 0 || dst.h <= 0) return std::nullopt;
    // Unscaled, or scaled wholly inside the output: SDL blits it directly, without a
    // temporary surface.
    if ((src.w == dst.w && src.h == dst.h) || within(dst, width, height)) return std::nullopt;

    SDL_Rect visible{0, 0, width, height};
    if (clip) {
        const SDL_Rect c{clip->x, clip->y, clip->w, clip->h};
        if (!SDL_IntersectRect(&visible, &c, &visible)) return Placed{};
    }
    SDL_Rect part{};
    if (!SDL_IntersectRect(&dst, &visible, &part)) return Placed{};
    const int firstRow = part.y - dst.y;

    const bool fullAlpha = alpha == 255;
    const Key key{id, src.x, src.y, src.w, src.h, dst.w, dst.h, firstRow, part.h, fullAlpha};
    auto it = copies_.find(key);
    if (it == copies_.end()) {
        std::optional<Copy> copy = make(*quad.pixels, src, dst.w, dst.h, firstRow, part.h, fullAlpha);
        if (!copy) return std::nullopt;  // drawn as SDL draws it
        it = copies_.emplace(key, *copy).first;
    }
    it->second.lastDrawn = frame_;
    return Placed{it->second.texture, SDL_Rect{part.x - dst.x, 0, part.w, part.h}, part, it->second.opaque};
}

// Scaled as SDL's software renderer scales for a destination past its output: the whole
// source to the whole destination size, nearest texel, without blending or tints (those
// apply when the copy is drawn).
std::optional<ScaledCopies::Copy> ScaledCopies::make(const Image& pixels, const SDL_Rect& src, int width, int height,
                                                     int firstRow, int rows, bool fullAlpha) {
    SDL_Surface* source = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint8_t*>(pixels.rgba.data()), pixels.width,
                                                             pixels.height, 32, pixels.width * 4, SDL_PIXELFORMAT_RGBA32);
    SDL_Surface* scaled = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
    std::optional<Copy> copy;
    if (source != nullptr && scaled != nullptr) {
        SDL_SetSurfaceBlendMode(source, SDL_BLENDMODE_NONE);
        SDL_Rect from = src;
        SDL_Rect to{0, 0, width, height};
        SDL_BlitScaled(source, &from, scaled, &to);
        const auto* first = static_cast<const std::uint8_t*>(scaled->pixels) + firstRow * scaled->pitch;
        // Opaque pixels drawn at full alpha are copied without blending: converted to the
        // output's format once, as each draw would convert them. Blended pixels keep theirs.
        const bool opaque = fullAlpha && opaqueRows(first, scaled->pitch, width, rows);
        const Uint32 format = opaque ? targetFormat_ : static_cast<Uint32>(SDL_PIXELFORMAT_RGBA32);
        if (SDL_Texture* made = texture(format, first, scaled->pitch, width, rows)) copy = Copy{made, opaque};
    }
    if (!copy) Log::error("platform", std::string("cannot make a scaled copy: ") + SDL_GetError());
    if (scaled != nullptr) SDL_FreeSurface(scaled);
    if (source != nullptr) SDL_FreeSurface(source);
    return copy;
}

// Streaming: a static texture of the software renderer is run-length encoded, which blends
// its translucent pixels differently from the temporary surface SDL uses.
SDL_Texture* ScaledCopies::texture(Uint32 format, const std::uint8_t* rgba, int pitch, int width, int rows) {
    SDL_Texture* made = SDL_CreateTexture(renderer_, format, SDL_TEXTUREACCESS_STREAMING, width, rows);
    if (made == nullptr) return nullptr;
    void* pixels = nullptr;
    int texturePitch = 0;
    if (SDL_LockTexture(made, nullptr, &pixels, &texturePitch) != 0 ||
        SDL_ConvertPixels(width, rows, SDL_PIXELFORMAT_RGBA32, rgba, pitch, format, pixels, texturePitch) != 0) {
        SDL_DestroyTexture(made);
        return nullptr;
    }
    SDL_UnlockTexture(made);
    SDL_SetTextureBlendMode(made, SDL_BLENDMODE_BLEND);
    return made;
}

void ScaledCopies::forget(TextureId id) {
    for (auto it = copies_.begin(); it != copies_.end();) {
        if (std::get<0>(it->first) == id) {
            SDL_DestroyTexture(it->second.texture);
            it = copies_.erase(it);
        } else {
            ++it;
        }
    }
}

void ScaledCopies::newFrame() {
    for (auto it = copies_.begin(); it != copies_.end();) {
        if (it->second.lastDrawn < frame_) {
            SDL_DestroyTexture(it->second.texture);
            it = copies_.erase(it);
        } else {
            ++it;
        }
    }
    ++frame_;
}

}  // namespace platform
