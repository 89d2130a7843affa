#include "apps/orbel-ad-server/PngInfo.h"

#include <algorithm>
#include <array>
#include <limits>

namespace adserver {
namespace {

constexpr std::array<std::uint8_t, 8> kSignature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

// Signature, IHDR length and type, then width and height.
constexpr std::size_t kHeaderBytes = 8 + 4 + 4 + 4 + 4;

std::uint32_t readBigEndian(std::span<const std::uint8_t> bytes, std::size_t at) {
    return (std::uint32_t{bytes[at]} << 24) | (std::uint32_t{bytes[at + 1]} << 16) |
           (std::uint32_t{bytes[at + 2]} << 8) | std::uint32_t{bytes[at + 3]};
}

}  // namespace

bool hasPngSignature(std::span<const std::uint8_t> bytes) {
    return bytes.size() >= kSignature.size() &&
           std::equal(kSignature.begin(), kSignature.end(), bytes.begin());
}

std::optional<PngSize> readPngSize(std::span<const std::uint8_t> bytes) {
    if (bytes.size() < kHeaderBytes || !hasPngSignature(bytes)) return std::nullopt;
    const bool isHeaderChunk = bytes[12] == 'I' && bytes[13] == 'H' && bytes[14] == 'D' && bytes[15] == 'R';
    if (!isHeaderChunk) return std::nullopt;
    const std::uint32_t width = readBigEndian(bytes, 16);
    const std::uint32_t height = readBigEndian(bytes, 20);
    constexpr auto kMax = static_cast<std::uint32_t>(std::numeric_limits<int>::max());
    if (width == 0 || height == 0 || width > kMax || height > kMax) return std::nullopt;
    return PngSize{static_cast<int>(width), static_cast<int>(height)};
}

}  // namespace adserver
