// Image headers are read, and oversized images refused, before any pixel is decoded.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/video/Image.h"
#include "platform/Log.h"

namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes readBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

void append(Bytes& out, std::initializer_list<int> bytes) {
    for (int b : bytes) out.push_back(static_cast<std::uint8_t>(b));
}

// A grey baseline JPEG with an optional APP0 segment before its frame header.
Bytes jpeg(int width, int height, bool withApp0 = false) {
    Bytes b;
    append(b, {0xff, 0xd8});
    if (withApp0) append(b, {0xff, 0xe0, 0x00, 0x06, 'J', 'F', 'X', 0, 0xff, 0xff});  // then fill bytes
    append(b, {0xff, 0xdb, 0x00, 0x43, 0x00});
    b.insert(b.end(), 64, 1);
    append(b, {0xff, 0xc0, 0x00, 0x0b, 0x08, height >> 8, height & 0xff, width >> 8, width & 0xff, 1, 1, 0x11, 0});
    for (int table : {0x00, 0x10}) {
        append(b, {0xff, 0xc4, 0x00, 0x14, table, 1});
        b.insert(b.end(), 15, 0);
        append(b, {0});
    }
    append(b, {0xff, 0xda, 0x00, 0x08, 1, 1, 0, 0, 0x3f, 0});
    b.insert(b.end(), 16, 0);
    append(b, {0xff, 0xd9});
    return b;
}

// The signature and IHDR of a PNG (enough for the header, not for decoding).
Bytes pngHeader(std::uint32_t width, std::uint32_t height) {
    Bytes b{0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
    for (std::uint32_t v : {width, height}) append(b, {int(v >> 24), int(v >> 16 & 0xff), int(v >> 8 & 0xff), int(v & 0xff)});
    append(b, {8, 6, 0, 0, 0});
    return b;
}

Bytes cut(Bytes b, std::size_t size) {
    b.resize(size);
    return b;
}

struct HeaderCase {
    const char* what;
    Bytes bytes;
    bool valid;
    platform::ImageFormat format;
    int width, height;
};

TEST(ImageHeader, SizeIsReadFromPngAndJpegHeadersAndBrokenHeadersGiveNothing) {
    using F = platform::ImageFormat;
    Bytes withStuffedByte = jpeg(3, 2);
    withStuffedByte.insert(withStuffedByte.begin() + 2, {0xff, 0x00, 0x17});
    Bytes unknownMarker = jpeg(3, 2);
    unknownMarker[3] = 0x02;  // where DQT was
    Bytes deferredHeight = jpeg(3, 0);
    const HeaderCase cases[] = {
        {"png", pngHeader(2800, 400), true, F::Png, 2800, 400},
        {"png of the largest side the format allows", pngHeader(0x7fffffff, 1), true, F::Png, 0x7fffffff, 1},
        {"png with a side past 2^31 - 1", pngHeader(0x80000000u, 1), false, F::Png, 0, 0},
        {"png with a zero side", pngHeader(0, 5), false, F::Png, 0, 0},
        {"png cut inside IHDR", cut(pngHeader(5, 5), 23), false, F::Png, 0, 0},
        {"jpeg", jpeg(1200, 1200), true, F::Jpeg, 1200, 1200},
        {"jpeg after APP0 and fill bytes", jpeg(60000, 60000, true), true, F::Jpeg, 60000, 60000},
        {"jpeg with a stuffed byte before a marker", withStuffedByte, true, F::Jpeg, 3, 2},
        {"jpeg cut inside its frame header", cut(jpeg(3, 2), 2 + 69 + 6), false, F::Jpeg, 0, 0},
        {"jpeg cut inside a skipped segment", cut(jpeg(3, 2), 2 + 30), false, F::Jpeg, 0, 0},
        {"jpeg with an unknown marker", unknownMarker, false, F::Jpeg, 0, 0},
        {"jpeg whose height comes later (DNL)", deferredHeight, false, F::Jpeg, 0, 0},
        {"jpeg signature only", Bytes{0xff, 0xd8}, false, F::Jpeg, 0, 0},
        {"neither", Bytes{'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0}, false, F::Png, 0, 0},
        {"nothing", Bytes{}, false, F::Png, 0, 0},
    };
    for (const HeaderCase& c : cases) {
        std::optional<platform::ImageHeader> header = platform::readImageHeader(c.bytes);
        ASSERT_EQ(header.has_value(), c.valid) << c.what;
        if (!header) continue;
        EXPECT_EQ(header->format, c.format) << c.what;
        EXPECT_EQ(header->width, c.width) << c.what;
        EXPECT_EQ(header->height, c.height) << c.what;
    }
}

TEST(ImageHeader, CapFitsTheLargestHouseAdArt) {
    EXPECT_TRUE(platform::withinImageCap(4096, 4096));
    EXPECT_TRUE(platform::withinImageCap(2800, 400));
    EXPECT_FALSE(platform::withinImageCap(4097, 1));
    EXPECT_FALSE(platform::withinImageCap(1, 4097));
    EXPECT_FALSE(platform::withinImageCap(0, 1));
    for (const char* art : {"banner-skitterax-sheet.png", "interstitial-skitterax-sheet.png"}) {
        std::optional<platform::Image> image =
            platform::decodeImage(readBytes(fs::path(SKX_SOURCE_ASSETS) / "adserver" / "images" / art), art);
        ASSERT_TRUE(image) << art;
        EXPECT_EQ(image->rgba.size(), static_cast<std::size_t>(image->width) * image->height * 4);
    }
}

TEST(DecodeImage, OversizedImagesAreRefusedFromTheirHeaderWithALogLineNamingTheSource) {
    // 224 bytes that declare 60000 x 60000 pixels: decoding them would take 10 GiB.
    Bytes huge = readBytes(fs::path(SKX_FIXTURES) / "images" / "huge-60000x60000.jpg");
    ASSERT_EQ(huge.size(), 224u);
    fs::path wide = fs::temp_directory_path() / ("skx-wide-" + std::to_string(::getpid()) + ".png");
    platform::Image strip;
    strip.width = platform::kMaxImageSide + 1;
    strip.height = 1;
    strip.rgba.assign(static_cast<std::size_t>(strip.width) * 4, 255);
    ASSERT_TRUE(platform::savePng(strip, wide.c_str()));
    Bytes widePng = readBytes(wide);
    fs::remove(wide);

    platform::LogCapture log;
    EXPECT_FALSE(platform::decodeImage(huge, "cache:huge.jpg"));
    EXPECT_TRUE(log.contains("cache:huge.jpg")) << "the line names the source";
    EXPECT_TRUE(log.contains("60000 x 60000 pixels is over the 4096 x 4096 cap"));
    EXPECT_FALSE(platform::decodeImage(widePng, "wide.png"));
    EXPECT_TRUE(log.contains("4097 x 1 pixels is over"));
}

// Every scan makes the decoder walk the whole picture again: 100 decode (an encoder writes
// about ten), one more is refused as a failed image with one log line. Files made by
// scripts/make-jpeg-scans.py.
TEST(DecodeImage, AProgressiveJpegOfTooManyScansIsRefused) {
    const fs::path folder = fs::path(SKX_FIXTURES) / "images";
    platform::LogCapture log;
    std::optional<platform::Image> within =
        platform::decodeImage(readBytes(folder / "progressive-64x64-100-scans.jpg"), "within.jpg");
    ASSERT_TRUE(within);
    EXPECT_EQ(within->width, 64);
    EXPECT_TRUE(log.lines().empty());
    EXPECT_FALSE(platform::decodeImage(readBytes(folder / "progressive-64x64-101-scans.jpg"), "over.jpg"));
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_TRUE(log.contains("over.jpg cannot be decoded: more than 100 scans"));
}

// Colours come out as RGBA in that order, opaque, from a colour JPEG as another encoder writes it.
TEST(DecodeImage, AColourJpegDecodesToItsColours) {
    const fs::path file = fs::temp_directory_path() / ("skx-colour-" + std::to_string(::getpid()) + ".jpg");
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 32, 16, 32, SDL_PIXELFORMAT_RGBA32);
    ASSERT_NE(surface, nullptr);
    SDL_FillRect(surface, nullptr, SDL_MapRGBA(surface->format, 200, 40, 90, 255));
    ASSERT_EQ(IMG_SaveJPG(surface, file.c_str(), 95), 0) << IMG_GetError();
    SDL_FreeSurface(surface);
    std::optional<platform::Image> image = platform::decodeImage(readBytes(file), "colour.jpg");
    fs::remove(file);
    ASSERT_TRUE(image);
    ASSERT_EQ(image->width, 32);
    ASSERT_EQ(image->height, 16);
    const int expected[] = {200, 40, 90, 255};
    const std::size_t pixel = 4 * (10 * 32 + 5);
    for (int c = 0; c < 4; ++c) EXPECT_NEAR(image->rgba[pixel + c], expected[c], 4) << "channel " << c;
}

TEST(DecodeImage, JpegWithinTheCapDecodesToItsHeaderSize) {
    std::optional<platform::Image> image = platform::decodeImage(jpeg(16, 8), "small.jpg");
    ASSERT_TRUE(image);
    EXPECT_EQ(image->width, 16);
    EXPECT_EQ(image->height, 8);
    EXPECT_EQ(image->rgba.size(), 16u * 8 * 4);
}

}  // namespace
