/*
 * Collects output in memory, with the wider numbers passing through unsignedOf as bit patterns.
 * Calls append in order and nothing already written is revisited, so the caller must write the
 * fields in stream order and call take last, since it moves the buffer out.
 */
#pragma once
// Appends little-endian MS-NRBF primitives to a byte buffer.
#include <bit>
#include <cstdint>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

namespace orbel {

namespace nrbf {

class ByteWriter {
public:
    void u8(std::uint8_t value) { bytes_.push_back(value); }
    void i32(std::int32_t value) { unsignedOf(static_cast<std::uint32_t>(value), 4); }
    void f32(float value) { unsignedOf(std::bit_cast<std::uint32_t>(value), 4); }
    void boolean(bool value) { u8(value ? 1 : 0); }
    // n may be at most 8, as shifting a 64-bit value by 64 is undefined; bytes above the nth are
    // dropped.
    void unsignedOf(std::uint64_t value, int n) {
        for (int i = 0; i < n; ++i) bytes_.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
    }
    void block(std::span<const std::uint8_t> data) { bytes_.insert(bytes_.end(), data.begin(), data.end()); }
    // A 7-bit varint byte count and the UTF-8 bytes.
    void lengthPrefixedString(std::string_view text) {
        auto length = static_cast<std::uint32_t>(text.size());
        while (length >= 0x80) {
            // Bit 7 says another byte follows: 300 is written as AC 02.
            u8(static_cast<std::uint8_t>(length | 0x80));
            length >>= 7;
        }
        u8(static_cast<std::uint8_t>(length));
        bytes_.insert(bytes_.end(), text.begin(), text.end());
    }

    void reserve(std::size_t n) { bytes_.reserve(n); }
    std::vector<std::uint8_t> take() { return std::move(bytes_); }

private:
    std::vector<std::uint8_t> bytes_;
};

}  // namespace nrbf

}  // namespace orbel
