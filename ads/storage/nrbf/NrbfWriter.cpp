/*
 * Builds a complete NRBF stream in memory: each encode makes a fresh writer, writes the header and
 * one root, and lets finish close the stream. Ids come from one counter starting at 1, and the
 * header names id 1 as the root, so the root must draw its id before anything else does. Elements
 * hold only references to their byte arrays; those wait in a queue of pointers into the caller's
 * data and are written after the last element. Exceeding a cap throws NrbfError, so no partial
 * stream is returned.
 */
#include "ads/storage/nrbf/NrbfWriter.h"

#include <span>
#include <type_traits>
#include <variant>

#include "ads/storage/nrbf/CacheSchema.h"
#include "ads/storage/nrbf/NrbfError.h"
#include "ads/storage/nrbf/NrbfFormat.h"
#include "ads/storage/nrbf/Utf8.h"

namespace orbel {

namespace nrbf {
namespace {

void record(ByteWriter& out, RecordType type) { out.u8(static_cast<std::uint8_t>(type)); }

// Callers pass the size after toValidUtf8, because each replaced byte grows to three and can push
// a text over the cap.
void checkTextSize(std::size_t size) {
    if (size > kMaxTextBytes) throw NrbfError("a text of " + std::to_string(size) + " bytes exceeds the cache's cap");
}

// A list's entry, held in it or shared.
template <class Record>
const Record& entryOf(const Record& entry) {
    return entry;
}
// The pointer is followed without a check, so a shared list must not contain null entries.
template <class Record>
const Record& entryOf(const std::shared_ptr<const Record>& entry) {
    return *entry;
}

// Bytes the encoded list will take, near enough to reserve the buffer once.
template <class Record, class Item>
std::size_t estimatedSize(const std::vector<Item>& list) {
    // A flat allowance plus the measured texts and byte arrays: two entries with neither give 512
    // + 128 = 640. The result is only a reservation hint, and repairing a text can make it longer
    // than counted here.
    std::size_t size = 512 + 64 * list.size();
    for (const Item& item : list) {
        const Record& entry = entryOf<Record>(item);
        for (const auto& member : RecordSchema<Record>::members) {
            // The variant holds a pointer to member, so `entry.**text` first reads that pointer
            // and then applies it to the entry. Null members add nothing to the estimate.
            if (auto* text = std::get_if<NullableText Record::*>(&member.pointer); text && (entry.**text)) {
                size += (entry.**text)->size() + 10;
            } else if (auto* bytes = std::get_if<NullableBytes Record::*>(&member.pointer); bytes && (entry.**bytes)) {
                size += (entry.**bytes)->size() + 10;
            }
        }
    }
    return size;
}

}  // namespace

std::vector<std::uint8_t> NrbfWriter::encode(const CacheObject& data) {
    NrbfWriter writer;
    writer.writeHeader();
    if (const auto* text = std::get_if<std::string>(&data)) {
        writer.writeRootText(*text);
    } else if (const auto* served = std::get_if<std::vector<ServedAd>>(&data)) {
        writer.writeList<ServedAd>(*served);
    } else if (const auto* apps = std::get_if<std::vector<OrbelApps>>(&data)) {
        writer.writeList<OrbelApps>(*apps);
    } else {
        // std::get throws std::bad_variant_access for any other alternative, so a new kind of
        // CacheObject needs its own branch above.
        writer.writeList<OrbelLocalAd>(std::get<std::vector<OrbelLocalAd>>(data));
    }
    return writer.finish();
}

std::vector<std::uint8_t> NrbfWriter::encode(const std::vector<std::shared_ptr<const OrbelLocalAd>>& catalogue) {
    NrbfWriter writer;
    writer.writeHeader();
    writer.writeList<OrbelLocalAd>(catalogue);
    return writer.finish();
}

std::vector<std::uint8_t> NrbfWriter::finish() {
    record(out_, RecordType::MessageEnd);
    std::vector<std::uint8_t> bytes = out_.take();
    // The cap is compared with the finished stream, MessageEnd included, so an object that is too
    // large is refused only after it has been encoded in full.
    if (bytes.size() > kMaxFileBytes) {
        throw NrbfError("the encoded object takes " + std::to_string(bytes.size()) + " bytes, above the cache's cap");
    }
    return bytes;
}

std::size_t NrbfWriter::listCapacity(std::size_t count) {
    if (count == 0) return 0;
    // Counts 1 to 4 give 4, 5 gives 8 and 9 gives 16.
    std::size_t capacity = 4;
    while (capacity < count) capacity *= 2;
    return capacity;
}

void NrbfWriter::writeHeader() {
    record(out_, RecordType::SerializedStreamHeader);
    out_.i32(1);   // the root is the first object written
    out_.i32(-1);  // header id, as .NET writes it
    out_.i32(1);   // major version
    out_.i32(0);   // minor version
}

void NrbfWriter::writeRootText(const std::string& text) {
    const std::string valid = toValidUtf8(text);
    checkTextSize(valid.size());
    record(out_, RecordType::BinaryObjectString);
    out_.i32(newId());
    out_.lengthPrefixedString(valid);
}

template <class Record, class Item>
void NrbfWriter::writeList(const std::vector<Item>& list) {
    const std::string& className = RecordSchema<Record>::className;
    // Checked before the count is narrowed to int32 and before any id is drawn or buffer reserved.
    if (list.size() > kMaxListLength) {
        throw NrbfError("a list of " + std::to_string(list.size()) + " " + className + " exceeds the cache's cap");
    }
    out_.reserve(estimatedSize<Record>(list));
    const auto count = static_cast<std::int32_t>(list.size());
    const std::size_t capacity = listCapacity(list.size());
    // The order of the newId calls fixes the layout. For five entries the list is 1, the library
    // 2, the items array 3 and the elements 4 to 8; texts and byte arrays follow from 9.
    const std::int32_t listId = newId();
    const std::int32_t libraryId = newId();

    record(out_, RecordType::BinaryLibrary);
    out_.i32(libraryId);
    out_.lengthPrefixedString(kLibraryFullName);

    record(out_, RecordType::SystemClassWithMembersAndTypes);
    out_.i32(listId);
    out_.lengthPrefixedString(listClassName<Record>());
    out_.i32(3);
    out_.lengthPrefixedString("_items");
    out_.lengthPrefixedString("_size");
    out_.lengthPrefixedString("_version");
    // The three type codes come first, then the extra information in the same member order: class
    // name and library id for _items, one primitive code each for _size and _version.
    out_.u8(static_cast<std::uint8_t>(BinaryType::Class));
    out_.u8(static_cast<std::uint8_t>(BinaryType::Primitive));
    out_.u8(static_cast<std::uint8_t>(BinaryType::Primitive));
    out_.lengthPrefixedString(className + "[]");
    out_.i32(libraryId);
    out_.u8(static_cast<std::uint8_t>(PrimitiveType::Int32));
    out_.u8(static_cast<std::uint8_t>(PrimitiveType::Int32));

    const std::int32_t arrayId = newId();
    // The list's member values follow its declaration directly, in declared order. _items is a
    // reference to the array written next, while the two Int32 members are bare values without a
    // record code.
    record(out_, RecordType::MemberReference);
    out_.i32(arrayId);
    out_.i32(count);  // _size
    out_.i32(count);  // _version: a list built by `count` additions

    record(out_, RecordType::BinaryArray);
    out_.i32(arrayId);
    out_.u8(static_cast<std::uint8_t>(BinaryArrayType::Single));
    out_.i32(1);  // rank
    out_.i32(static_cast<std::int32_t>(capacity));
    out_.u8(static_cast<std::uint8_t>(BinaryType::Class));
    out_.lengthPrefixedString(className);
    out_.i32(libraryId);
    // Reads the counter without advancing it. The loop below then draws exactly these ids in
    // sequence, and no other newId call may come between, because the elements are later numbered
    // as firstElementId + i.
    const std::int32_t firstElementId = nextId_;
    for (std::int32_t i = 0; i < count; ++i) {
        record(out_, RecordType::MemberReference);
        out_.i32(newId());
    }
    // References and nulls together must fill the declared array length: five entries in a
    // capacity of 8 leave a run of three.
    writeNullRun(capacity - list.size());

    for (std::int32_t i = 0; i < count; ++i) {
        // Only the first element carries the class description. The later ones name its id
        // instead, so it has to be written before them.
        if (i == 0) {
            writeClassRecord<Record>(firstElementId, libraryId);
        } else {
            record(out_, RecordType::ClassWithId);
            out_.i32(firstElementId + i);
            out_.i32(firstElementId);
        }
        writeMembers(entryOf<Record>(list[static_cast<std::size_t>(i)]));
    }
    writeQueuedArrays();
}

template <class Record>
void NrbfWriter::writeClassRecord(std::int32_t id, std::int32_t libraryId) {
    const auto& members = RecordSchema<Record>::members;
    record(out_, RecordType::ClassWithMembersAndTypes);
    out_.i32(id);
    out_.lengthPrefixedString(RecordSchema<Record>::className);
    out_.i32(static_cast<std::int32_t>(members.size()));
    for (const auto& member : members) out_.lengthPrefixedString(member.name);
    for (const auto& member : members)
        out_.u8(static_cast<std::uint8_t>(memberTypeOf<Record>(member.pointer).binaryType));
    for (const auto& member : members) {
        // Type codes for all members precede this extra information. Only members with a primitive
        // type add a byte, and no class name is written, so a schema member must not be of a type
        // that needs one.
        const MemberType type = memberTypeOf<Record>(member.pointer);
        if (type.primitive != PrimitiveType::None) out_.u8(static_cast<std::uint8_t>(type.primitive));
    }
    out_.i32(libraryId);
}

template <class Record>
void NrbfWriter::writeMembers(const Record& entry) {
    // Values carry no names and are matched by position, so this must walk the same member table
    // in the same order as writeClassRecord.
    for (const auto& member : RecordSchema<Record>::members) {
        std::visit(
            [&](auto pointer) {
                using Member = std::remove_cvref_t<decltype(entry.*pointer)>;
                if constexpr (std::is_same_v<Member, NullableText>) {
                    writeText(entry.*pointer);
                } else if constexpr (std::is_same_v<Member, NullableBytes>) {
                    writeBytesReference(entry.*pointer);
                } else if constexpr (std::is_same_v<Member, float>) {
                    out_.f32(entry.*pointer);
                } else if constexpr (std::is_same_v<Member, bool>) {
                    out_.boolean(entry.*pointer);
                } else {
                    // Any member type not tested above ends up here as an int32, so a new type in
                    // the schema needs its own branch.
                    out_.i32(entry.*pointer);
                }
            },
            member.pointer);
    }
}

// Unused item slots, in the fewest records: one null, a run of up to 255, or a longer run.
void NrbfWriter::writeNullRun(std::size_t count) {
    if (count == 0) return;
    if (count == 1) {
        record(out_, RecordType::ObjectNull);
    } else if (count <= 255) {
        // The count is a single byte here, so 255 is the limit: 257 entries in a capacity of 512
        // still fit this form, while 600 in 1024 leave 424 nulls and take the int32 form.
        record(out_, RecordType::ObjectNullMultiple256);
        out_.u8(static_cast<std::uint8_t>(count));
    } else {
        record(out_, RecordType::ObjectNullMultiple);
        out_.i32(static_cast<std::int32_t>(count));
    }
}

void NrbfWriter::writeText(const NullableText& text) {
    // Null and empty stay distinct: a null text becomes ObjectNull, an empty one a string record
    // of length zero. Equal texts are not shared; each gets its own id.
    if (!text) {
        record(out_, RecordType::ObjectNull);
        return;
    }
    const std::string valid = toValidUtf8(*text);
    checkTextSize(valid.size());
    record(out_, RecordType::BinaryObjectString);
    out_.i32(newId());
    out_.lengthPrefixedString(valid);
}

void NrbfWriter::writeBytesReference(const NullableBytes& bytes) {
    if (!bytes) {
        record(out_, RecordType::ObjectNull);
        return;
    }
    if (bytes->size() > kMaxByteArrayBytes) {
        throw NrbfError("a byte array of " + std::to_string(bytes->size()) + " bytes exceeds the cache's cap");
    }
    const std::int32_t id = newId();
    record(out_, RecordType::MemberReference);
    out_.i32(id);
    // The queue keeps a pointer to the entry's own vector, not a copy, so the list must stay alive
    // and unchanged until writeQueuedArrays has run.
    queuedArrays_.emplace_back(id, &*bytes);
}

// Each array is written under the id its element already referred to. This must run after the last
// writeMembers call and before finish, or those references would have no target in the stream.
void NrbfWriter::writeQueuedArrays() {
    for (const auto& [id, bytes] : queuedArrays_) {
        record(out_, RecordType::ArraySinglePrimitive);
        out_.i32(id);
        out_.i32(static_cast<std::int32_t>(bytes->size()));
        out_.u8(static_cast<std::uint8_t>(PrimitiveType::Byte));
        out_.block(*bytes);
    }
    queuedArrays_.clear();
}

}  // namespace nrbf

}  // namespace orbel
