#pragma once
// Decoded images (RGBA, 8 bits per channel, rows top to bottom).
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

struct Image {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;  // width * height * 4 bytes
};

// Largest image accepted from outside data (ad images, sprite assets). 4096 is a texture side
// every renderer we target can create, and 4096 x 4096 RGBA is 64 MiB: one upload a frame can
// afford, and room for the largest house-ad art (2800 x 400 banner sheets, interstitial sheets
// of 1200 x 1200 that are drawn scaled up to 2016 x 2016 and more).
inline constexpr int kMaxImageSide = 4096;
inline constexpr std::int64_t kMaxImagePixels = std::int64_t{kMaxImageSide} * kMaxImageSide;

// True when an image of that size may be decoded or built.
bool withinImageCap(std::int64_t width, std::int64_t height);

enum class ImageFormat { Png, Jpeg };

struct ImageHeader {
    ImageFormat format = ImageFormat::Png;
    int width = 0;
    int height = 0;
};

// Format and pixel size read from the first bytes of a PNG (its IHDR chunk) or a JPEG (its
// first frame marker), without decoding anything. Nothing when the bytes are neither, or the
// header is cut short or malformed.
std::optional<ImageHeader> readImageHeader(std::span<const std::uint8_t> bytes);

// Decodes PNG (SDL2_image) or JPEG (libjpeg, at most kMaxJpegScans scans) bytes. The size is
// read from the header and checked against the cap before the decoder allocates anything.
// Bytes that are not a decodable PNG or JPEG, an image over the cap, or a JPEG of too many
// scans give nothing and a log line naming `source`.
std::optional<Image> decodeImage(std::span<const std::uint8_t> bytes, std::string_view source);
// The same without the log line: `error` says why nothing was decoded. Safe on any thread.
std::optional<Image> tryDecodeImage(std::span<const std::uint8_t> bytes, std::string& error);

// Encodes an image as PNG (used for screenshots and generated assets).
bool savePng(const Image& image, const char* path);

}  // namespace platform
