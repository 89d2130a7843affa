#pragma once
// Encodes a cache object as .NET's binary formatter lays it out: a root text as one
// BinaryObjectString; a list as List`1 (a system class with _items, _size and _version), its
// items array as long as the list's capacity (4, doubling, as a list grown by adding has),
// the first element with its class's member names and types and the others through
// ClassWithId, texts inline where they are used, and byte arrays after all elements.
// The same object always gives the same bytes.
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "ads/storage/CacheObject.h"
#include "ads/storage/nrbf/ByteWriter.h"

namespace orbel {

namespace nrbf {

class NrbfWriter {
public:
    // Throws NrbfError for what the reader would refuse (a list, text or array above the caps).
    static std::vector<std::uint8_t> encode(const CacheObject& data);
    // A house-ad catalogue given as its shared records: the bytes the list of them gives,
    // without copying the records' pictures first.
    static std::vector<std::uint8_t> encode(const std::vector<std::shared_ptr<const OrbelLocalAd>>& catalogue);

    // Item slots of the list's array: 0 for an empty list, else 4 doubled until it holds `count`.
    static std::size_t listCapacity(std::size_t count);

private:
    void writeHeader();
    void writeRootText(const std::string& text);
    // Items are records or shared records.
    template <class Record, class Item>
    void writeList(const std::vector<Item>& list);
    std::vector<std::uint8_t> finish();
    template <class Record>
    void writeClassRecord(std::int32_t id, std::int32_t libraryId);
    template <class Record>
    void writeMembers(const Record& record);
    void writeNullRun(std::size_t count);
    void writeText(const NullableText& text);
    void writeBytesReference(const NullableBytes& bytes);
    void writeQueuedArrays();
    std::int32_t newId() { return nextId_++; }

    ByteWriter out_;
    // Ids come from one counter shared by objects and libraries, as the format's writer has it.
    std::int32_t nextId_ = 1;
    std::vector<std::pair<std::int32_t, const std::vector<std::uint8_t>*>> queuedArrays_;
};

}  // namespace nrbf

}  // namespace orbel
