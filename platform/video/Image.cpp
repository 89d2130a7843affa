#include "platform/video/Image.h"

#include <SDL.h>
#include <SDL_image.h>

#include <climits>
#include <cstring>
#include <string>

#include "platform/video/JpegDecoder.h"
#include "platform/Log.h"

namespace platform {
namespace {

std::uint32_t bigEndian16(std::span<const std::uint8_t> b, std::size_t at) {
    return (std::uint32_t{b[at]} << 8) | b[at + 1];
}

std::uint32_t bigEndian32(std::span<const std::uint8_t> b, std::size_t at) {
    return (bigEndian16(b, at) << 16) | bigEndian16(b, at + 2);
}

// A PNG starts with its signature and then the IHDR chunk: length 13, "IHDR", width, height.
std::optional<ImageHeader> readPngHeader(std::span<const std::uint8_t> b) {
    static constexpr std::uint8_t kSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (b.size() < 24 || std::memcmp(b.data(), kSignature, sizeof kSignature) != 0) return std::nullopt;
    if (bigEndian32(b, 8) != 13 || std::memcmp(b.data() + 12, "IHDR", 4) != 0) return std::nullopt;
    std::uint32_t width = bigEndian32(b, 16), height = bigEndian32(b, 20);
    // The format allows sides from 1 to 2^31 - 1.
    if (width == 0 || height == 0 || width > INT_MAX || height > INT_MAX) return std::nullopt;
    return ImageHeader{ImageFormat::Png, static_cast<int>(width), static_cast<int>(height)};
}

bool isFrameMarker(std::uint8_t m) {
    // SOF0 to SOF15, except DHT (C4), JPG (C8) and DAC (CC).
    return m >= 0xc0 && m <= 0xcf && m != 0xc4 && m != 0xc8 && m != 0xcc;
}

bool isStandaloneMarker(std::uint8_t m) { return m == 0x01 || (m >= 0xd0 && m <= 0xd7); }

bool isSkippedSegment(std::uint8_t m) {
    // DHT, DAC, DQT, DNL, DRI, APP0 to APP15, COM: segments the decoder reads or skips by
    // their length before the frame header.
    return m == 0xc4 || m == 0xcc || m == 0xdb || m == 0xdc || m == 0xdd || (m >= 0xe0 && m <= 0xef) || m == 0xfe;
}

// Walks the JPEG's markers the way the decoder does (bytes between markers and fill bytes are
// passed over) up to the first frame header, which holds the size. Markers the decoder would
// refuse before that point make the header malformed.
std::optional<ImageHeader> readJpegHeader(std::span<const std::uint8_t> b) {
    if (b.size() < 2 || b[0] != 0xff || b[1] != 0xd8) return std::nullopt;
    std::size_t at = 2;
    while (true) {
        while (at < b.size() && b[at] != 0xff) ++at;
        while (at < b.size() && b[at] == 0xff) ++at;
        if (at >= b.size()) return std::nullopt;
        std::uint8_t marker = b[at++];
        if (marker == 0x00 || isStandaloneMarker(marker)) continue;  // FF 00 is a stuffed data byte
        if (!isFrameMarker(marker) && !isSkippedSegment(marker)) return std::nullopt;
        if (b.size() - at < 2) return std::nullopt;
        std::uint32_t length = bigEndian16(b, at);
        if (length < 2 || b.size() - at < length) return std::nullopt;
        if (!isFrameMarker(marker)) {
            at += length;
            continue;
        }
        // Frame header: length, precision, height, width, component count.
        if (length < 8) return std::nullopt;
        int height = static_cast<int>(bigEndian16(b, at + 3));
        int width = static_cast<int>(bigEndian16(b, at + 5));
        // A height of 0 defers it to a later DNL marker, which the decoder does not support.
        if (width == 0 || height == 0) return std::nullopt;
        return ImageHeader{ImageFormat::Jpeg, width, height};
    }
}

SDL_Surface* decodePng(std::span<const std::uint8_t> bytes) {
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    if (rw == nullptr) return nullptr;
    SDL_Surface* surface = IMG_LoadPNG_RW(rw);
    SDL_RWclose(rw);
    return surface;
}

}  // namespace

bool withinImageCap(std::int64_t width, std::int64_t height) {
    return width > 0 && height > 0 && width <= kMaxImageSide && height <= kMaxImageSide &&
           width * height <= kMaxImagePixels;
}

std::optional<ImageHeader> readImageHeader(std::span<const std::uint8_t> bytes) {
    if (auto png = readPngHeader(bytes)) return png;
    return readJpegHeader(bytes);
}

std::optional<Image> decodeImage(std::span<const std::uint8_t> bytes, std::string_view source) {
    std::string why;
    std::optional<Image> image = tryDecodeImage(bytes, why);
    if (!image) Log::warning("platform", "image from " + std::string(source) + " cannot be decoded: " + why);
    return image;
}

std::optional<Image> tryDecodeImage(std::span<const std::uint8_t> bytes, std::string& error) {
    auto fail = [&](const std::string& why) {
        error = why;
        return std::nullopt;
    };
    if (bytes.empty()) return fail("no bytes");
    if (bytes.size() > INT_MAX) return fail("too many bytes");
    std::optional<ImageHeader> header = readImageHeader(bytes);
    if (!header) return fail("not a PNG or JPEG file, or its header is cut short");
    if (!withinImageCap(header->width, header->height)) {
        return fail(std::to_string(header->width) + " x " + std::to_string(header->height) + " pixels is over the " +
                    std::to_string(kMaxImageSide) + " x " + std::to_string(kMaxImageSide) + " cap");
    }
    if (header->format == ImageFormat::Jpeg) {
        std::string why;
        std::optional<Image> image = decodeJpeg(bytes, why);
        if (!image) return fail(why);
        if (image->width != header->width || image->height != header->height) {
            return fail("the decoded size differs from the header's");
        }
        return image;
    }
    SDL_Surface* loaded = decodePng(bytes);
    if (loaded == nullptr) return fail(IMG_GetError());
    if (loaded->w != header->width || loaded->h != header->height) {
        SDL_FreeSurface(loaded);
        return fail("the decoded size differs from the header's");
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
        std::memcpy(image.rgba.data() + static_cast<std::size_t>(y) * image.width * 4,
                    static_cast<const std::uint8_t*>(rgba->pixels) + static_cast<std::size_t>(y) * rgba->pitch,
                    static_cast<std::size_t>(image.width) * 4);
    }
    SDL_UnlockSurface(rgba);
    SDL_FreeSurface(rgba);
    return image;
}

bool savePng(const Image& image, const char* path) {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(
        const_cast<std::uint8_t*>(image.rgba.data()), image.width, image.height, 32, image.width * 4,
        SDL_PIXELFORMAT_RGBA32);
    if (surface == nullptr) return false;
    bool ok = IMG_SavePNG(surface, path) == 0;
    SDL_FreeSurface(surface);
    if (!ok) Log::error("platform", std::string("cannot write PNG ") + path + ": " + IMG_GetError());
    return ok;
}

}  // namespace platform
