/*
 * Converts between encoded image bytes and tightly packed RGBA pixels, with SDL surfaces as the
 * step in between. Decoding loads the bytes, checks the size, converts to one pixel format and
 * copies the rows into the Image's own vector; saving wraps that vector in a surface and encodes
 * it. Both use RGBA32, which puts R, G, B, A in that byte order on any processor.
 */
#include "platform/Image.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstring>
#include <string>

#include "platform/Log.h"

namespace platform {

std::optional<Image> decodeImage(std::span<const std::uint8_t> bytes, std::string_view source) {
    auto fail = [&](const std::string& why) {
        Log::warning("image from " + std::string(source) + " cannot be decoded: " + why);
        return std::nullopt;
    };
    if (bytes.empty()) return fail("no bytes");
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    if (rw == nullptr) return fail(SDL_GetError());
    // The 1 makes SDL_image close `rw`, also when loading fails.
    SDL_Surface* loaded = IMG_Load_RW(rw, 1);
    if (loaded == nullptr) return fail(IMG_GetError());
    if (loaded->w <= 0 || loaded->h <= 0 || loaded->w > kMaxImageSide || loaded->h > kMaxImageSide) {
        SDL_FreeSurface(loaded);
        return fail("unsupported size");
    }
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    if (rgba == nullptr) return fail(SDL_GetError());
    Image image;
    image.width = rgba->w;
    image.height = rgba->h;
    image.rgba.resize(static_cast<std::size_t>(image.width) * image.height * 4);
    SDL_LockSurface(rgba);
    for (int y = 0; y < image.height; ++y) {
        // Copied row by row because a surface's pitch may exceed width * 4. At width 3, row 1
        // starts at byte 12 of `rgba`, but at byte `pitch` of the surface.
        std::memcpy(image.rgba.data() + static_cast<std::size_t>(y) * image.width * 4,
                    static_cast<const std::uint8_t*>(rgba->pixels) + static_cast<std::size_t>(y) * rgba->pitch,
                    static_cast<std::size_t>(image.width) * 4);
    }
    SDL_UnlockSurface(rgba);
    SDL_FreeSurface(rgba);
    return image;
}

bool savePng(const Image& image, const char* path) {
    // The surface borrows the pixels instead of copying them, so `image` must stay alive and
    // unchanged until it is freed.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(
        const_cast<std::uint8_t*>(image.rgba.data()), image.width, image.height, 32, image.width * 4,
        SDL_PIXELFORMAT_RGBA32);
    if (surface == nullptr) return false;
    bool ok = IMG_SavePNG(surface, path) == 0;
    SDL_FreeSurface(surface);
    if (!ok) Log::error(std::string("cannot write PNG ") + path + ": " + IMG_GetError());
    return ok;
}

}  // namespace platform
