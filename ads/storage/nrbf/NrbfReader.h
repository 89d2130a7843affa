#pragma once
// Decodes one MS-NRBF object graph into the generic tree: every record of the format but the
// two remoting messages, members and arrays of every primitive type, every array shape.
// Strict and bounded: no type is looked
// up by name, every length and count is checked against the bytes that remain before
// anything is allocated for it, nesting is handled on an explicit stack (no recursion on
// input depth), ids, record kinds and reference targets are checked, and the total work is
// capped by DecodeLimits. Anything else is an NrbfError; bytes after MessageEnd are ignored.
#include <cstddef>
#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "ads/storage/nrbf/ByteReader.h"
#include "ads/storage/nrbf/NrbfTree.h"

namespace orbel {

namespace nrbf {

// Work one decode may do. The defaults admit the largest cache file the writer makes
// (checked in CacheSchema.h) and bound the memory of any other input to a few hundred MiB.
struct DecodeLimits {
    std::size_t maxObjects = std::size_t{1} << 18;             // strings, classes and arrays
    std::size_t maxSlots = std::size_t{1} << 20;               // member values and array items
    std::size_t maxMemberDeclarations = std::size_t{1} << 16;  // member names in class records
};

class NrbfReader {
public:
    // The returned tree points into `bytes` for its primitive arrays.
    static NrbfTree decode(std::span<const std::uint8_t> bytes, const DecodeLimits& limits = {});

private:
    // A class or array whose slots are still being read.
    struct Frame {
        std::size_t object;
        std::size_t slots;
    };
    // A MemberReference waiting for the end of the stream, where every id is known.
    struct PendingReference {
        std::size_t object;
        std::size_t slot;
        std::int32_t id;
        std::size_t offset;
    };

    NrbfReader(std::span<const std::uint8_t> bytes, const DecodeLimits& limits);
    NrbfTree run();

    void readHeader();
    bool readTopLevelRecord();
    void fillNextSlot();
    void readSlotRecord(const Frame& frame, const MemberType& type);
    void readNullRun(const Frame& frame, std::int64_t count, std::size_t offset);
    std::size_t readObjectRecord(std::uint8_t code, std::size_t offset);

    void readLibrary();
    std::size_t readClassRecord(bool systemClass, bool withTypes, std::size_t offset);
    std::size_t readClassWithId(std::size_t offset);
    std::size_t readString(std::size_t offset);
    std::size_t readBinaryArray(std::size_t offset);
    std::size_t readArraySinglePrimitive(std::size_t offset);
    std::size_t readArraySingle(BinaryType itemType, std::size_t offset);

    std::vector<std::string> readMemberNames(std::int32_t count);
    MemberType readAdditionalInfo(BinaryType type);
    PrimitiveType readPrimitiveType();
    std::int32_t readArrayLength();
    Value readPrimitive(PrimitiveType type);
    std::string readCharacters(std::int32_t count, std::size_t offset);
    const std::string& libraryName(std::int32_t id, std::size_t offset) const;

    std::size_t addObject(NrbfObject object, std::size_t offset);
    std::size_t addPrimitiveArray(std::int32_t id, std::vector<std::int32_t> lengths, BinaryArrayType arrayType,
                                  PrimitiveType primitive, std::size_t offset);
    void registerId(std::int32_t id, std::size_t offset, bool negativeAllowed);
    void chargeSlots(std::uint64_t count, std::size_t offset);
    void startFilling(std::size_t object);
    const MemberType& slotType(std::size_t object, std::size_t slot) const;
    void resolveReferences();

    ByteReader in_;
    DecodeLimits limits_;
    NrbfTree tree_;
    std::int32_t rootId_ = 0;
    std::map<std::int32_t, std::size_t> objectsById_;  // ordered map: no hash an input can flood
    std::map<std::int32_t, std::string> libraries_;
    std::map<std::int32_t, std::size_t> classesByObjectId_;
    std::vector<Frame> stack_;
    std::vector<PendingReference> references_;
    std::size_t slotsUsed_ = 0;
    std::size_t declarationsUsed_ = 0;
};

}  // namespace nrbf

}  // namespace orbel
