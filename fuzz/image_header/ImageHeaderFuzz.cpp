// libFuzzer target for the image header reader and the decoders behind it: any bytes must
// give a header or nothing, never a crash or a read past the end. The size cap is checked on
// the header alone, so the decoder must agree with it: an image small enough is decoded (PNG
// by SDL2_image, JPEG by libjpeg under the scan limit), and what decodes has the size the
// header declared.
#include <cstdint>
#include <cstdlib>
#include <span>

#include "platform/video/Image.h"
#include "platform/Log.h"

namespace {

// Decoding is what makes an input slow; larger headers are only read.
constexpr std::int64_t kDecodedPixels = 256 * 256;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const platform::Log::Sink quiet = platform::Log::setSink([](platform::LogLevel, std::string_view) {});
    const std::span<const std::uint8_t> bytes(data, size);
    std::optional<platform::ImageHeader> header = platform::readImageHeader(bytes);
    if (!header) return 0;
    if (header->width <= 0 || header->height <= 0) std::abort();
    if (std::int64_t{header->width} * header->height > kDecodedPixels) return 0;
    std::optional<platform::Image> image = platform::decodeImage(bytes, "fuzz input");
    if (!image) return 0;
    const bool agrees = image->width == header->width && image->height == header->height &&
                        image->rgba.size() == static_cast<std::size_t>(image->width) * image->height * 4;
    if (!agrees) std::abort();
    return 0;
}
