#pragma once
// Builds MS-NRBF streams record by record, as other writers might lay them out, and reads
// the hex fixtures. Test helper only: it checks nothing.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace nrbftest {

using Bytes = std::vector<std::uint8_t>;

class Stream {
public:
    Stream& u8(std::uint8_t v) {
        bytes.push_back(v);
        return *this;
    }
    Stream& i32(std::int32_t v) {
        for (int i = 0; i < 4; ++i)
            bytes.push_back(static_cast<std::uint8_t>(static_cast<std::uint32_t>(v) >> (8 * i)));
        return *this;
    }
    Stream& raw(const Bytes& b) {
        bytes.insert(bytes.end(), b.begin(), b.end());
        return *this;
    }
    Stream& lps(const std::string& s) {
        auto n = static_cast<std::uint32_t>(s.size());
        while (n >= 0x80) {
            u8(static_cast<std::uint8_t>(n | 0x80));
            n >>= 7;
        }
        u8(static_cast<std::uint8_t>(n));
        bytes.insert(bytes.end(), s.begin(), s.end());
        return *this;
    }
    Stream& header(std::int32_t root = 1) { return u8(0x00).i32(root).i32(-1).i32(1).i32(0); }
    Stream& library(std::int32_t id, const std::string& name) { return u8(0x0C).i32(id).lps(name); }
    Stream& string(std::int32_t id, const std::string& s) { return u8(0x06).i32(id).lps(s); }
    Stream& ref(std::int32_t id) { return u8(0x09).i32(id); }
    Stream& null() { return u8(0x0A); }
    Stream& end() { return u8(0x0B); }
    // SystemClassWithMembersAndTypes of List`1 of `element`: _items, _size, _version.
    Stream& listRecord(std::int32_t id, const std::string& element, const std::string& library, std::int32_t libraryId,
                       std::int32_t itemsRef, std::int32_t size) {
        u8(0x04).i32(id).lps("System.Collections.Generic.List`1[[" + element + ", " + library + "]]");
        i32(3).lps("_items").lps("_size").lps("_version");
        u8(0x04).u8(0x00).u8(0x00).lps(element + "[]").i32(libraryId).u8(0x08).u8(0x08);
        return ref(itemsRef).i32(size).i32(size);
    }
    // BinaryArray, single, rank 1, of Class `element`; the items follow.
    Stream& classArray(std::int32_t id, std::int32_t length, const std::string& element, std::int32_t libraryId) {
        return u8(0x07).i32(id).u8(0x00).i32(1).i32(length).u8(0x04).lps(element).i32(libraryId);
    }
    // ClassWithMembersAndTypes of ServedAd with the members in the order given.
    Stream& servedAdClass(std::int32_t id, std::int32_t libraryId, bool priorityFirst = false) {
        u8(0x05).i32(id).lps("ServedAd").i32(2);
        if (priorityFirst) return lps("Priority").lps("adType").u8(0x00).u8(0x01).u8(0x08).i32(libraryId);
        return lps("adType").lps("Priority").u8(0x01).u8(0x00).u8(0x08).i32(libraryId);
    }
    Stream& classWithId(std::int32_t id, std::int32_t metadataId) { return u8(0x01).i32(id).i32(metadataId); }
    Stream& bytesArray(std::int32_t id, const Bytes& b) {
        return u8(0x0F).i32(id).i32(static_cast<std::int32_t>(b.size())).u8(0x02).raw(b);
    }

    Bytes bytes;
};

// Bytes of a fixture written as hex pairs; lines starting with '#' are comments.
inline Bytes readHexFixture(const std::string& name) {
    std::ifstream in(std::filesystem::path(SKX_FIXTURES) / "nrbf" / name);
    Bytes bytes;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream words(line);
        std::string pair;
        while (words >> pair) bytes.push_back(static_cast<std::uint8_t>(std::stoul(pair, nullptr, 16)));
    }
    return bytes;
}

// Bytes of a binary fixture.
inline Bytes readFixture(const std::string& name) {
    std::ifstream in(std::filesystem::path(SKX_FIXTURES) / "nrbf" / name, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace nrbftest
