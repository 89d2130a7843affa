#pragma once
// Reads the pixel size of a PNG file from its header, so that the catalogue can check its
// images before serving them. Nothing is decoded.
#include <cstdint>
#include <optional>
#include <span>

namespace adserver {

struct PngSize {
    int width = 0;
    int height = 0;
};

// The size from the IHDR chunk, or nothing when the bytes do not start like a PNG file.
std::optional<PngSize> readPngSize(std::span<const std::uint8_t> bytes);

bool hasPngSignature(std::span<const std::uint8_t> bytes);

}  // namespace adserver
