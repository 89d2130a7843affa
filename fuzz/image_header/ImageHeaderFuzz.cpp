// libFuzzer target for the image header reader: any bytes must give a header or nothing,
// never a crash or a read past the end. The size cap is checked on the header alone, so the
// decoder must agree with it: an image small enough is decoded by its format's own loader,
// which must find the size the header declared.
#include <SDL.h>
#include <SDL_image.h>

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "platform/Image.h"

namespace {

// Decoding is what makes an input slow; larger headers are only read.
constexpr std::int64_t kDecodedPixels = 256 * 256;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    std::optional<platform::ImageHeader> header = platform::readImageHeader(bytes);
    if (!header) return 0;
    if (header->width <= 0 || header->height <= 0) std::abort();
    if (std::int64_t{header->width} * header->height > kDecodedPixels || size > INT_MAX) return 0;
    SDL_RWops* rw = SDL_RWFromConstMem(data, static_cast<int>(size));
    if (rw == nullptr) return 0;
    SDL_Surface* surface = header->format == platform::ImageFormat::Png ? IMG_LoadPNG_RW(rw) : IMG_LoadJPG_RW(rw);
    SDL_RWclose(rw);
    if (surface == nullptr) return 0;
    bool agrees = surface->w == header->width && surface->h == header->height;
    SDL_FreeSurface(surface);
    if (!agrees) std::abort();
    return 0;
}
