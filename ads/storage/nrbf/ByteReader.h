#pragma once
// A bounded little-endian cursor over a byte buffer. Every read checks what remains first
// and fails with an NrbfError that gives the offset; nothing reads past the end.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace orbel {

namespace nrbf {

class ByteReader {
public:
    explicit ByteReader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

    std::size_t offset() const { return offset_; }
    std::size_t remaining() const { return bytes_.size() - offset_; }

    std::uint8_t u8();
    std::int32_t i32();
    // An n-byte little-endian unsigned value, n from 1 to 8.
    std::uint64_t unsignedOf(std::size_t n);
    // The next n bytes, in place.
    std::span<const std::uint8_t> take(std::size_t n);
    // A LengthPrefixedString: a 7-bit varint byte count (1 to 5 bytes, at most 2^31-1)
    // and that many bytes of valid UTF-8.
    std::string lengthPrefixedString();

    // Throws NrbfError("at byte <offset of the item being read>: <what>").
    [[noreturn]] void fail(const std::string& what) const { failAt(offset_, what); }
    [[noreturn]] void failAt(std::size_t offset, const std::string& what) const;

private:
    void need(std::size_t n, const char* what) const;
    std::uint32_t stringLength();

    std::span<const std::uint8_t> bytes_;
    std::size_t offset_ = 0;
};

}  // namespace nrbf

}  // namespace orbel
