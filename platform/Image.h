#pragma once
// Decoded images (RGBA, 8 bits per channel, rows top to bottom).
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace platform {

struct Image {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;  // width * height * 4 bytes
};

// Largest image side accepted from outside data.
inline constexpr int kMaxImageSide = 8192;

// Decodes PNG or JPEG bytes. Bytes that are not a decodable image, or an image larger than
// kMaxImageSide, give nothing and a log line naming `source`.
std::optional<Image> decodeImage(std::span<const std::uint8_t> bytes, std::string_view source);

// Encodes an image as PNG (used for screenshots and generated assets).
bool savePng(const Image& image, const char* path);

}  // namespace platform
