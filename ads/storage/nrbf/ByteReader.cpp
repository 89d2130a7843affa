/*
 * Decodes numbers, blocks and strings from a borrowed span by advancing one offset. Fixed-size
 * reads call need first and move the offset only once it passes, so their errors name the place
 * where the item begins. A string is read in two steps, length and then content, so an oversized
 * length or bad UTF-8 is reported at the saved start instead.
 */
#include "ads/storage/nrbf/ByteReader.h"

#include "ads/storage/nrbf/NrbfError.h"
#include "ads/storage/nrbf/Utf8.h"

namespace orbel {

namespace nrbf {

void ByteReader::failAt(std::size_t offset, const std::string& what) const {
    throw NrbfError("at byte " + std::to_string(offset) + ": " + what);
}

void ByteReader::need(std::size_t n, const char* what) const {
    if (remaining() < n) {
        fail(std::string("truncated: ") + what + " needs " + std::to_string(n) + " bytes, " +
             std::to_string(remaining()) + " left");
    }
}

std::uint8_t ByteReader::u8() {
    need(1, "a byte");
    return bytes_[offset_++];
}

std::int32_t ByteReader::i32() { return static_cast<std::int32_t>(static_cast<std::uint32_t>(unsignedOf(4))); }

std::uint64_t ByteReader::unsignedOf(std::size_t n) {
    need(n, "a number");
    std::uint64_t value = 0;
    // Byte i lands at bit 8 * i: 2C 01 00 00 gives 0x2C + 0x100 = 300.
    for (std::size_t i = 0; i < n; ++i) value |= std::uint64_t{bytes_[offset_ + i]} << (8 * i);
    offset_ += n;
    return value;
}

std::span<const std::uint8_t> ByteReader::take(std::size_t n) {
    need(n, "a block");
    auto block = bytes_.subspan(offset_, n);
    offset_ += n;
    return block;
}

std::uint32_t ByteReader::stringLength() {
    const std::size_t start = offset_;
    std::uint32_t length = 0;
    for (int i = 0; i < 5; ++i) {
        const std::uint8_t byte = u8();
        // The fifth byte supplies bits 28 to 30 only. A continuation bit also exceeds 0x07, so a
        // sixth byte is never read.
        if (i == 4 && byte > 0x07) failAt(start, "string length exceeds 2^31-1");
        length |= std::uint32_t{byte & 0x7Fu} << (7 * i);
        if ((byte & 0x80) == 0) return length;
    }
    failAt(start, "string length exceeds 2^31-1");
}

std::string ByteReader::lengthPrefixedString() {
    const std::size_t start = offset_;
    const std::uint32_t length = stringLength();
    need(length, "a string");
    auto text = bytes_.subspan(offset_, length);
    if (!isValidUtf8(text)) failAt(start, "string is not valid UTF-8");
    offset_ += length;
    return std::string(text.begin(), text.end());
}

}  // namespace nrbf

}  // namespace orbel
