#include "platform/video/JpegDecoder.h"

// jpeglib.h needs FILE and size_t declared first.
#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>

namespace platform {
namespace {

// libjpeg reports a fatal error by calling error_exit, which must not return: it jumps back
// to decodeJpeg with the message kept here. Warnings (corrupt but decodable data) are not
// printed; the picture is kept as the decoder mends it.
struct ErrorManager {
    jpeg_error_mgr base;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

void failDecode(j_common_ptr cinfo) {
    auto* errors = reinterpret_cast<ErrorManager*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, errors->message);
    std::longjmp(errors->jump, 1);
}

void ignoreMessage(j_common_ptr) {}

// Called before every unit of input work: a file announcing more scans than kMaxJpegScans is
// stopped there, before the decoder walks the whole picture once more for each.
struct ScanLimit {
    jpeg_progress_mgr base;
    ErrorManager* errors;
};

void checkScans(j_common_ptr cinfo) {
    auto* limit = reinterpret_cast<ScanLimit*>(cinfo->progress);
    if (reinterpret_cast<j_decompress_ptr>(cinfo)->input_scan_number <= kMaxJpegScans) return;
    std::snprintf(limit->errors->message, sizeof limit->errors->message, "more than %d scans", kMaxJpegScans);
    std::longjmp(limit->errors->jump, 1);
}

// The decoding proper. No object with a destructor lives in this frame, so the jump from
// failDecode or checkScans skips nothing; `image` belongs to the caller.
bool decodeInto(std::span<const std::uint8_t> bytes, Image& image, ErrorManager& errors) {
    jpeg_decompress_struct cinfo;
    cinfo.err = jpeg_std_error(&errors.base);
    errors.base.error_exit = failDecode;
    errors.base.output_message = ignoreMessage;
    ScanLimit limit;
    limit.base.progress_monitor = checkScans;
    limit.errors = &errors;
    if (setjmp(errors.jump) != 0) {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    jpeg_create_decompress(&cinfo);
    cinfo.progress = &limit.base;
    jpeg_mem_src(&cinfo, bytes.data(), static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&cinfo, TRUE);
    const bool cmyk = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
    cinfo.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_RGBA;
    jpeg_start_decompress(&cinfo);
    image.width = static_cast<int>(cinfo.output_width);
    image.height = static_cast<int>(cinfo.output_height);
    image.rgba.resize(static_cast<std::size_t>(image.width) * image.height * 4);
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW row = image.rgba.data() + static_cast<std::size_t>(cinfo.output_scanline) * image.width * 4;
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    if (cmyk) {
        // Adobe writes CMYK inverted: each channel already is its ink's complement.
        for (std::size_t i = 0; i < image.rgba.size(); i += 4) {
            const unsigned k = image.rgba[i + 3];
            for (std::size_t c = 0; c < 3; ++c) image.rgba[i + c] = static_cast<std::uint8_t>(image.rgba[i + c] * k / 255);
            image.rgba[i + 3] = 255;
        }
    }
    return true;
}

}  // namespace

std::optional<Image> decodeJpeg(std::span<const std::uint8_t> bytes, std::string& error) {
    Image image;
    ErrorManager errors{};
    if (!decodeInto(bytes, image, errors)) {
        error = errors.message;
        return std::nullopt;
    }
    return image;
}

}  // namespace platform
