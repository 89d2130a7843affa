/*
 * Decodes one serialized object graph from a byte span into an NrbfTree. After the header, a loop
 * either reads a record between objects or, while a container on the stack has open slots, reads
 * the value of its next slot. A nested object is appended to the tree's object list and pushed on
 * that stack, so it is filled before its container goes on, without recursion. References are only
 * noted while reading and are patched once the end record is reached, because their targets may
 * come later. Objects refer to each other by index in the tree, and the limits on objects, slots
 * and member declarations count over the whole stream.
 */
#include "ads/storage/nrbf/NrbfReader.h"

#include <algorithm>
#include <string_view>
#include <utility>

#include "ads/storage/nrbf/NrbfError.h"
#include "ads/storage/nrbf/Utf8.h"

namespace orbel {

namespace nrbf {
namespace {

// Splits the byte into its high and low four bits, one digit each, so 26 gives "0x1A". The text is
// used in error messages only.
std::string hexCode(std::uint8_t code) {
    static const char digits[] = "0123456789ABCDEF";
    return std::string("0x") + digits[code >> 4] + digits[code & 0x0F];
}

// Only arrays may take null runs. Primitive arrays never get here, because they are complete when
// their record has been read and are not filled slot by slot.
bool isItemSlot(const NrbfObject& container) { return container.kind == ObjectKind::Array; }

// Which records may open the value of a slot of this type (after any BinaryLibrary).
// ObjectNull and MemberReference fit every non-primitive slot; null runs only array items.
bool recordFitsSlot(RecordType record, BinaryType slot) {
    // This looks at the record code alone and runs before the record's body is read. ClassWithId,
    // for example, passes for both class kinds, since its class is known only after the metadata
    // id is looked up; fitsSlot then judges the finished object.
    switch (record) {
        case RecordType::ObjectNull:
        case RecordType::MemberReference: return true;
        case RecordType::BinaryObjectString: return slot == BinaryType::String || slot == BinaryType::Object;
        case RecordType::MemberPrimitiveTyped: return slot == BinaryType::Object;
        case RecordType::ClassWithId:
            return slot == BinaryType::Class || slot == BinaryType::SystemClass || slot == BinaryType::Object;
        case RecordType::ClassWithMembers:
        case RecordType::ClassWithMembersAndTypes: return slot == BinaryType::Class || slot == BinaryType::Object;
        case RecordType::SystemClassWithMembers:
        case RecordType::SystemClassWithMembersAndTypes:
            return slot == BinaryType::SystemClass || slot == BinaryType::Object;
        case RecordType::BinaryArray:
            return slot == BinaryType::Object || slot == BinaryType::ObjectArray || slot == BinaryType::StringArray;
        case RecordType::ArraySinglePrimitive:
            return slot == BinaryType::PrimitiveArray || slot == BinaryType::SystemClass || slot == BinaryType::Object;
        case RecordType::ArraySingleObject: return slot == BinaryType::ObjectArray || slot == BinaryType::Object;
        case RecordType::ArraySingleString: return slot == BinaryType::StringArray || slot == BinaryType::Object;
        default: return false;
    }
}

// Decimal values travel as their invariant text: an optional sign, digits, and an
// optional fraction. The longest such text of a 96-bit decimal is well under 64 bytes.
bool isDecimalText(std::string_view text) {
    if (text.empty() || text.size() > 64) return false;
    std::size_t i = (text[0] == '-' || text[0] == '+') ? 1 : 0;
    auto digitsFrom = [&](std::size_t from) {
        std::size_t end = from;
        while (end < text.size() && text[end] >= '0' && text[end] <= '9') ++end;
        return end;
    };
    // For "-12.50" the digits run from 1 to 3, where the point stands, the fraction starts at 4
    // and its digits end at 6, the size of the text, so it is accepted. "5." fails because its
    // fraction is empty, and ".5" fails because digits must come before the point.
    std::size_t end = digitsFrom(i);
    if (end == i) return false;
    if (end == text.size()) return true;
    if (text[end] != '.') return false;
    const std::size_t fraction = end + 1;
    end = digitsFrom(fraction);
    return end > fraction && end == text.size();
}

}  // namespace

// Each call uses a reader of its own, so ids, classes and used-up limits do not carry over from
// one stream to the next.
NrbfTree NrbfReader::decode(std::span<const std::uint8_t> bytes, const DecodeLimits& limits) {
    NrbfReader reader(bytes, limits);
    return reader.run();
}

NrbfReader::NrbfReader(std::span<const std::uint8_t> bytes, const DecodeLimits& limits)
    : in_(bytes), limits_(limits) {}

// The end record is looked for only when the stack is empty, so a stream cannot end in the middle
// of an object. References are resolved after the loop, when every id is known, and the root id is
// looked up in the same table, which holds positive ids only; a negative root id therefore names
// no object.
NrbfTree NrbfReader::run() {
    readHeader();
    for (;;) {
        if (stack_.empty()) {
            if (!readTopLevelRecord()) break;
        } else {
            fillNextSlot();
        }
    }
    resolveReferences();
    auto root = objectsById_.find(rootId_);
    if (root == objectsById_.end()) {
        throw NrbfError("the header's root id " + std::to_string(rootId_) + " names no object");
    }
    tree_.root = root->second;
    // The explicit move is needed because tree_ is a member, which a plain return would copy. It
    // leaves the reader spent, so run can be called only once.
    return std::move(tree_);
}

// The fields lie at fixed places: the record code at 0, the root id at 1, the header id at 5, the
// major version at 9 and the minor version at 13. The offsets given in the errors below come from
// this layout.
void NrbfReader::readHeader() {
    if (in_.remaining() == 0) in_.fail("empty stream");
    if (in_.u8() != static_cast<std::uint8_t>(RecordType::SerializedStreamHeader)) {
        in_.failAt(0, "not an MS-NRBF stream (no serialization header)");
    }
    rootId_ = in_.i32();
    in_.i32();  // header id: unused by readers
    const std::int32_t major = in_.i32();
    const std::int32_t minor = in_.i32();
    if (rootId_ == 0) in_.failAt(1, "root id is 0");
    if (major != 1 || minor != 0) {
        in_.failAt(9, "format version " + std::to_string(major) + "." + std::to_string(minor) + " is not 1.0");
    }
}

// Records between the graph's objects: libraries, the objects themselves, and the end.
bool NrbfReader::readTopLevelRecord() {
    // Taken before the code byte is read, so that errors about this record point at its first
    // byte. The read methods get it passed along for the same reason.
    const std::size_t offset = in_.offset();
    const std::uint8_t code = in_.u8();
    switch (static_cast<RecordType>(code)) {
        case RecordType::MessageEnd: return false;
        case RecordType::BinaryLibrary: readLibrary(); return true;
        case RecordType::ClassWithId:
        case RecordType::SystemClassWithMembers:
        case RecordType::ClassWithMembers:
        case RecordType::SystemClassWithMembersAndTypes:
        case RecordType::ClassWithMembersAndTypes:
        case RecordType::BinaryObjectString:
        case RecordType::BinaryArray:
        case RecordType::ArraySinglePrimitive:
        case RecordType::ArraySingleObject:
        // Reading the record only creates the object. startFilling puts it on the stack if it has
        // slots, and the loop in run then fills it and everything nested in it before the next
        // record is read here.
        case RecordType::ArraySingleString: startFilling(readObjectRecord(code, offset)); return true;
        case RecordType::MethodCall:
        case RecordType::MethodReturn:
            in_.failAt(offset, "unsupported record " + hexCode(code) + " (a remoting message, not an object graph)");
        default: in_.failAt(offset, "record " + hexCode(code) + " is not allowed between objects");
    }
}

void NrbfReader::fillNextSlot() {
    // A copy, not a reference: reading a nested object pushes onto stack_, which may move the
    // frames while this one is still in use.
    const Frame frame = stack_.back();
    const NrbfObject& container = tree_.objects[frame.object];
    // The number of values present is also the index of the next slot, so every path that fills a
    // slot must append exactly one value for it. A full container is popped in a call of its own
    // that reads no input.
    if (container.values.size() == frame.slots) {
        stack_.pop_back();
        return;
    }
    const MemberType& type = slotType(frame.object, container.values.size());
    // Values of a declared primitive type stand in the stream without a record code, so they are
    // read directly. All other slots begin with a record.
    if (type.binaryType == BinaryType::Primitive) {
        const PrimitiveType primitive = type.primitive;
        Value value = readPrimitive(primitive);
        tree_.objects[frame.object].values.push_back(value);
        return;
    }
    const MemberType slot = type;  // copied: reading nested records may move the class table
    readSlotRecord(frame, slot);
}

void NrbfReader::readSlotRecord(const Frame& frame, const MemberType& type) {
    std::size_t offset = in_.offset();
    std::uint8_t code = in_.u8();
    // Library records may stand before the value, and more than one is accepted. The offset moves
    // along with them, so that a later error points at the value's own record.
    while (code == static_cast<std::uint8_t>(RecordType::BinaryLibrary)) {
        readLibrary();
        offset = in_.offset();
        code = in_.u8();
    }
    const auto record = static_cast<RecordType>(code);
    const bool item = isItemSlot(tree_.objects[frame.object]);
    if (record == RecordType::ObjectNullMultiple256 || record == RecordType::ObjectNullMultiple) {
        if (!item) in_.failAt(offset, "a null run (" + hexCode(code) + ") outside an array");
        // The two records differ in the width of their count: one byte for the short form, a
        // signed 32-bit number for the other. The sign is kept so that readNullRun can reject a
        // negative count.
        const std::int64_t count = record == RecordType::ObjectNullMultiple256 ? in_.u8() : in_.i32();
        readNullRun(frame, count, offset);
        return;
    }
    if (!recordFitsSlot(record, type.binaryType)) {
        in_.failAt(offset, "record " + hexCode(code) + " cannot hold a value of type " +
                               std::string(binaryTypeName(type.binaryType)));
    }
    // This reference holds only until readObjectRecord adds an object, which may move the whole
    // object list. The code after that call indexes tree_.objects again for this reason.
    std::vector<Value>& values = tree_.objects[frame.object].values;
    switch (record) {
        case RecordType::ObjectNull: values.push_back(Value::null()); return;
        case RecordType::MemberReference: {
            const std::int32_t id = in_.i32();
            if (id <= 0) in_.failAt(offset, "reference to id " + std::to_string(id));
            // The slot index is taken before the placeholder null is pushed, so it names the very
            // slot that resolveReferences overwrites later. Container and slot are kept as indexes
            // because pointers would not survive the growth of the object list.
            references_.push_back({frame.object, values.size(), id, offset});
            values.push_back(Value::null());
            return;
        }
        case RecordType::MemberPrimitiveTyped: {
            // Here the value carries its own primitive type, since the slot is declared Object and
            // says nothing about it.
            const PrimitiveType primitive = readPrimitiveType();
            const Value value = readPrimitive(primitive);
            tree_.objects[frame.object].values.push_back(value);
            return;
        }
        default: break;
    }
    const std::size_t inner = readObjectRecord(code, offset);
    if (!fitsSlot(type, tree_.objects[inner])) {
        in_.failAt(offset, "the object does not fit a slot of type " + std::string(binaryTypeName(type.binaryType)));
    }
    // The container's slot is filled before the nested object goes on the stack. When the nested
    // object is complete and popped, the container therefore continues with the following slot,
    // not with this one again.
    tree_.objects[frame.object].values.push_back(Value::object(inner));
    startFilling(inner);
}

void NrbfReader::readNullRun(const Frame& frame, std::int64_t count, std::size_t offset) {
    std::vector<Value>& values = tree_.objects[frame.object].values;
    // At least one slot is open here, since fillNextSlot pops full containers first. With 10 items
    // and 4 of them read, 6 are left: a run of 6 completes the array, while 7 or 0 is an error.
    const auto left = static_cast<std::int64_t>(frame.slots - values.size());
    if (count <= 0 || count > left) {
        in_.failAt(offset, "null run of " + std::to_string(count) + " with " + std::to_string(left) + " items left");
    }
    values.insert(values.end(), static_cast<std::size_t>(count), Value::null());
}

// Returns the index of the new object in tree_.objects. A class or an array of non-primitive items
// comes back without values; the caller has to pass the index to startFilling to get them read.
std::size_t NrbfReader::readObjectRecord(std::uint8_t code, std::size_t offset) {
    switch (static_cast<RecordType>(code)) {
        case RecordType::ClassWithId: return readClassWithId(offset);
        case RecordType::SystemClassWithMembers: return readClassRecord(true, false, offset);
        case RecordType::ClassWithMembers: return readClassRecord(false, false, offset);
        case RecordType::SystemClassWithMembersAndTypes: return readClassRecord(true, true, offset);
        case RecordType::ClassWithMembersAndTypes: return readClassRecord(false, true, offset);
        case RecordType::BinaryObjectString: return readString(offset);
        case RecordType::BinaryArray: return readBinaryArray(offset);
        case RecordType::ArraySinglePrimitive: return readArraySinglePrimitive(offset);
        case RecordType::ArraySingleObject: return readArraySingle(BinaryType::Object, offset);
        case RecordType::ArraySingleString: return readArraySingle(BinaryType::String, offset);
        default: in_.failAt(offset, "record " + hexCode(code) + " is not an object");
    }
}

void NrbfReader::readLibrary() {
    // The caller has already consumed the record code, so the record starts one byte back.
    const std::size_t offset = in_.offset() - 1;
    const std::int32_t id = in_.i32();
    registerId(id, offset, false);
    libraries_[id] = in_.lengthPrefixedString();
}

// A class record with its member types, or without them (ClassWithMembers and its system
// twin): then every member value is a record of its own, primitives as MemberPrimitiveTyped,
// so each member is read as one declared Object.
std::size_t NrbfReader::readClassRecord(bool systemClass, bool withTypes, std::size_t offset) {
    const std::int32_t id = in_.i32();
    ClassInfo info;
    info.systemClass = systemClass;
    info.name = in_.lengthPrefixedString();
    const std::int32_t count = in_.i32();
    info.memberNames = readMemberNames(count);
    if (withTypes) {
        // All type codes come first and the additional infos follow in the same order, so two
        // passes are needed. For an Int32 and a String member the stream holds both codes, then
        // the primitive type of the first and nothing for the second.
        std::vector<BinaryType> binaryTypes;
        for (std::int32_t i = 0; i < count; ++i) {
            const std::uint8_t typeCode = in_.u8();
            auto type = binaryTypeFromCode(typeCode);
            if (!type) in_.fail("undefined member type " + hexCode(typeCode));
            binaryTypes.push_back(*type);
        }
        for (BinaryType type : binaryTypes) info.memberTypes.push_back(readAdditionalInfo(type));
    } else {
        info.memberTypes.assign(info.memberNames.size(), MemberType{});
    }
    if (!systemClass) info.library = libraryName(in_.i32(), in_.offset() - 4);

    registerId(id, offset, true);
    tree_.classes.push_back(std::move(info));
    const std::size_t classIndex = tree_.classes.size() - 1;
    // Later ClassWithId records find the class through this id, so that they need not repeat its
    // names and types.
    classesByObjectId_[id] = classIndex;
    NrbfObject object;
    object.kind = ObjectKind::Class;
    object.id = id;
    object.classIndex = classIndex;
    // The cast cannot turn a negative count into a huge one, because readMemberNames has already
    // rejected those.
    chargeSlots(static_cast<std::uint64_t>(count), offset);
    return addObject(std::move(object), offset);
}

std::size_t NrbfReader::readClassWithId(std::size_t offset) {
    const std::int32_t id = in_.i32();
    const std::int32_t metadataId = in_.i32();
    auto metadata = classesByObjectId_.find(metadataId);
    if (metadataId == 0 || metadata == classesByObjectId_.end()) {
        in_.failAt(offset, "class metadata id " + std::to_string(metadataId) + " names no earlier class record");
    }
    // The class may also be of a negative id, but the new id is registered under the usual rule: a
    // positive one must be new to objects and libraries alike.
    registerId(id, offset, true);
    classesByObjectId_[id] = metadata->second;  // other writers may point later objects here
    NrbfObject object;
    object.kind = ObjectKind::Class;
    object.id = id;
    object.classIndex = metadata->second;
    chargeSlots(tree_.classes[object.classIndex].memberNames.size(), offset);
    return addObject(std::move(object), offset);
}

// A string is complete as soon as it is read. It has no slots, so startFilling leaves it off the
// stack.
std::size_t NrbfReader::readString(std::size_t offset) {
    const std::int32_t id = in_.i32();
    registerId(id, offset, false);
    NrbfObject object;
    object.kind = ObjectKind::String;
    object.id = id;
    object.text = in_.lengthPrefixedString();
    return addObject(std::move(object), offset);
}

std::size_t NrbfReader::readBinaryArray(std::size_t offset) {
    const std::int32_t id = in_.i32();
    const std::uint8_t typeCode = in_.u8();
    if (typeCode > static_cast<std::uint8_t>(BinaryArrayType::RectangularOffset)) {
        in_.failAt(offset, "undefined array type " + std::to_string(typeCode));
    }
    const auto arrayType = static_cast<BinaryArrayType>(typeCode);
    const bool rectangular =
        arrayType == BinaryArrayType::Rectangular || arrayType == BinaryArrayType::RectangularOffset;
    const std::int32_t rank = in_.i32();
    // Only the rectangular kinds may have more than one dimension, though a rectangular array of
    // rank 1 is accepted as well.
    if (rank < 1 || rank > kMaxRank || (rank > 1 && !rectangular)) {
        in_.failAt(offset, "array rank " + std::to_string(rank) + " for a " +
                               std::string(binaryArrayTypeName(arrayType)) + " array");
    }
    std::vector<std::int32_t> lengths;
    std::uint64_t items = 1;
    for (std::int32_t i = 0; i < rank; ++i) {
        lengths.push_back(readArrayLength());
        // The product is checked after every step, so it cannot overflow 64 bits: it and the next
        // length are each at most kMaxArrayLength, which fits in 32 bits. Lengths 3 and 4 give 12
        // items, and a single length of 0 makes the array empty.
        items *= static_cast<std::uint64_t>(lengths.back());
        if (items > static_cast<std::uint64_t>(kMaxArrayLength)) in_.failAt(offset, "array has too many items");
    }
    std::vector<std::int32_t> lowerBounds;
    // The comparison relies on the enum listing the three offset kinds after the others. Only
    // these have lower bounds in the stream, one for each dimension, and skipping them wrongly
    // would shift everything read afterwards.
    if (arrayType >= BinaryArrayType::SingleOffset) {
        for (std::int32_t i = 0; i < rank; ++i) lowerBounds.push_back(in_.i32());
    }
    const std::uint8_t itemCode = in_.u8();
    auto itemBinaryType = binaryTypeFromCode(itemCode);
    if (!itemBinaryType) in_.fail("undefined item type " + hexCode(itemCode));
    MemberType itemType = readAdditionalInfo(*itemBinaryType);
    // addPrimitiveArray registers the id and reads the items itself, so this branch must leave
    // before registerId below, which would otherwise see the id as defined twice. The lower bounds
    // are added afterwards because they have no influence on how items are read.
    if (itemType.binaryType == BinaryType::Primitive) {
        const std::size_t index = addPrimitiveArray(id, std::move(lengths), arrayType, itemType.primitive, offset);
        tree_.objects[index].lowerBounds = std::move(lowerBounds);
        return index;
    }
    registerId(id, offset, false);
    chargeSlots(items, offset);
    NrbfObject object;
    object.kind = ObjectKind::Array;
    object.id = id;
    object.arrayType = arrayType;
    object.lengths = std::move(lengths);
    object.lowerBounds = std::move(lowerBounds);
    object.itemType = std::move(itemType);
    return addObject(std::move(object), offset);
}

std::size_t NrbfReader::readArraySinglePrimitive(std::size_t offset) {
    const std::int32_t id = in_.i32();
    const std::int32_t length = readArrayLength();
    const PrimitiveType primitive = readPrimitiveType();
    return addPrimitiveArray(id, {length}, BinaryArrayType::Single, primitive, offset);
}

// Stands for both the Object and the String array record, which differ only in the item type. The
// array kind is left at the default of NrbfObject.
std::size_t NrbfReader::readArraySingle(BinaryType itemType, std::size_t offset) {
    const std::int32_t id = in_.i32();
    const std::int32_t length = readArrayLength();
    registerId(id, offset, false);
    chargeSlots(static_cast<std::uint64_t>(length), offset);
    NrbfObject object;
    object.kind = ObjectKind::Array;
    object.id = id;
    object.lengths = {length};
    object.itemType.binaryType = itemType;
    return addObject(std::move(object), offset);
}

// Fixed-size primitive items are stored as one block of raw values, read only when the input
// holds it. Characters (UTF-8, one to four bytes each) are kept as one text, Decimals (each a
// length-prefixed text) one by one; every item takes at least one byte, which is checked
// against what remains before anything is read.
std::size_t NrbfReader::addPrimitiveArray(std::int32_t id, std::vector<std::int32_t> lengths,
                                          BinaryArrayType arrayType, PrimitiveType primitive, std::size_t offset) {
    // The product needs no check here: the callers have already held it to kMaxArrayLength, either
    // through readArrayLength or dimension by dimension.
    std::uint64_t items = 1;
    for (std::int32_t length : lengths) items *= static_cast<std::uint64_t>(length);
    registerId(id, offset, false);
    NrbfObject object;
    object.kind = ObjectKind::PrimitiveArray;
    object.id = id;
    object.arrayType = arrayType;
    object.lengths = std::move(lengths);
    object.primitive = primitive;
    // A size of 0 marks the types whose items vary in length. For fixed sizes, lengths 2 and 3 of
    // Int32 make 6 items and one block of 24 bytes.
    if (const std::size_t size = primitiveSize(primitive); size != 0) {
        object.bytes = in_.take(static_cast<std::size_t>(items) * size);
    } else if (items > in_.remaining()) {
        in_.failAt(offset, "truncated: " + std::to_string(items) + " items, " + std::to_string(in_.remaining()) +
                               " bytes left");
    } else if (primitive == PrimitiveType::Char) {
        object.text = readCharacters(static_cast<std::int32_t>(items), offset);
    } else {
        // Decimals become one value each, so they count against the slot limit like the items of
        // other arrays. Raw blocks and character texts do not, as their size is bound to the input
        // they take up.
        chargeSlots(items, offset);
        for (std::uint64_t i = 0; i < items; ++i) object.values.push_back(readPrimitive(primitive));
    }
    return addObject(std::move(object), offset);
}

// `count` UTF-16 code units written as UTF-8, as .NET writes a char array: a four-byte
// sequence is a surrogate pair and counts as two.
std::string NrbfReader::readCharacters(std::int32_t count, std::size_t offset) {
    std::string text;
    std::int32_t units = 0;
    // The count is in UTF-16 units, not in bytes or sequences. With a count of 3, "a" and a
    // four-byte sequence make 1 + 2 units and end the loop exactly; with a count of 2 the same
    // input overshoots to 3 and is rejected below.
    while (units < count) {
        const std::size_t at = in_.offset();
        const std::uint8_t lead = in_.u8();
        const std::size_t length = utf8SequenceLength(lead);
        if (length == 0) in_.failAt(at, "Char is not valid UTF-8");
        text.push_back(static_cast<char>(lead));
        const std::span<const std::uint8_t> rest = in_.take(length - 1);
        text.append(rest.begin(), rest.end());
        units += length == 4 ? 2 : 1;
    }
    if (units > count) in_.failAt(offset, "a surrogate pair splits the last Char of the array");
    // The loop looks at lead bytes only, to find the lengths. Wrong continuation bytes are caught
    // here, over the whole text at once.
    if (!isValidUtf8(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()))) {
        in_.failAt(offset, "Char array is not valid UTF-8");
    }
    return text;
}

std::vector<std::string> NrbfReader::readMemberNames(std::int32_t count) {
    if (count < 0) in_.fail("negative member count " + std::to_string(count));
    std::vector<std::string> names;
    for (std::int32_t i = 0; i < count; ++i) {
        // The counter runs over all class records of the stream and is checked before each name is
        // read, so a large count stops at the limit or at the end of the input and no memory is
        // reserved for it in advance.
        if (++declarationsUsed_ > limits_.maxMemberDeclarations) in_.fail("too many member declarations");
        names.push_back(in_.lengthPrefixedString());
    }
    // Sorting brings equal names side by side for adjacent_find. The views are sorted instead of
    // the names, because the order of the names must keep matching the member types and the
    // values.
    std::vector<std::string_view> sorted(names.begin(), names.end());
    std::sort(sorted.begin(), sorted.end());
    if (auto twin = std::adjacent_find(sorted.begin(), sorted.end()); twin != sorted.end()) {
        in_.fail("member \"" + std::string(*twin) + "\" is declared twice");
    }
    return names;
}

// Reads only what the given type brings along. Strings, objects and their arrays have no
// additional info, so for them the input does not move.
MemberType NrbfReader::readAdditionalInfo(BinaryType type) {
    MemberType member;
    member.binaryType = type;
    switch (type) {
        case BinaryType::Primitive:
        case BinaryType::PrimitiveArray: member.primitive = readPrimitiveType(); break;
        case BinaryType::SystemClass: member.typeName = in_.lengthPrefixedString(); break;
        case BinaryType::Class:
            member.typeName = in_.lengthPrefixedString();
            member.library = libraryName(in_.i32(), in_.offset() - 4);
            break;
        default: break;
    }
    return member;
}

PrimitiveType NrbfReader::readPrimitiveType() {
    const std::uint8_t code = in_.u8();
    auto type = primitiveTypeFromCode(code);
    if (!type) in_.failAt(in_.offset() - 1, "undefined primitive type " + std::to_string(code));
    return *type;
}

// Zero is valid and gives an empty array. The error points four bytes back, at the start of the
// length just read.
std::int32_t NrbfReader::readArrayLength() {
    const std::int32_t length = in_.i32();
    if (length < 0 || length > kMaxArrayLength) {
        in_.failAt(in_.offset() - 4, "array length " + std::to_string(length));
    }
    return length;
}

// A Value holds a number only, so Char and Decimal put their text into tree_.texts and store its
// index. A Boolean is normalized, so that a byte of 2 is stored as 1, and the remaining types are
// stored as the unsigned number made up of their bytes.
Value NrbfReader::readPrimitive(PrimitiveType type) {
    const std::size_t offset = in_.offset();
    switch (type) {
        case PrimitiveType::Boolean: return Value::primitive(type, in_.u8() != 0 ? 1 : 0);
        case PrimitiveType::Char: {
            const std::uint8_t lead = in_.u8();
            const std::size_t length = utf8SequenceLength(lead);
            if (length == 0) in_.failAt(offset, "Char is not valid UTF-8");
            std::string text(1, static_cast<char>(lead));
            auto rest = in_.take(length - 1);
            text.append(rest.begin(), rest.end());
            if (!isValidUtf8(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()))) {
                in_.failAt(offset, "Char is not valid UTF-8");
            }
            tree_.texts.push_back(std::move(text));
            return Value::primitive(type, tree_.texts.size() - 1);
        }
        case PrimitiveType::Decimal: {
            std::string text = in_.lengthPrefixedString();
            // The message quotes at most 64 characters, since a text that fails the check may be
            // of any length.
            if (!isDecimalText(text)) in_.failAt(offset, "Decimal \"" + text.substr(0, 64) + "\" is not a number");
            tree_.texts.push_back(std::move(text));
            return Value::primitive(type, tree_.texts.size() - 1);
        }
        default: return Value::primitive(type, in_.unsignedOf(primitiveSize(type)));
    }
}

// A library must be defined before the record that names it; unlike object references, library ids
// are not resolved at the end.
const std::string& NrbfReader::libraryName(std::int32_t id, std::size_t offset) const {
    auto library = libraries_.find(id);
    if (library == libraries_.end()) {
        in_.failAt(offset, "library id " + std::to_string(id) + " names no earlier library record");
    }
    return library->second;
}

// Objects are only ever appended, so an index handed out here stays valid for the rest of the
// decoding. An object with a negative id gets an index too, but no entry in the id table, and so
// can be reached only through the slot that holds it.
std::size_t NrbfReader::addObject(NrbfObject object, std::size_t offset) {
    if (tree_.objects.size() >= limits_.maxObjects) in_.failAt(offset, "too many objects");
    const std::int32_t id = object.id;
    tree_.objects.push_back(std::move(object));
    const std::size_t index = tree_.objects.size() - 1;
    if (id > 0) objectsById_[id] = index;
    return index;
}

// Ids are shared by objects and libraries, and each positive id is defined once. Negative
// ids mark inline value types: they may repeat and are never the target of a reference.
void NrbfReader::registerId(std::int32_t id, std::size_t offset, bool negativeAllowed) {
    if (id == 0 || (id < 0 && !negativeAllowed)) in_.failAt(offset, "object id " + std::to_string(id));
    if (id > 0 && (objectsById_.count(id) != 0 || libraries_.count(id) != 0)) {
        in_.failAt(offset, "id " + std::to_string(id) + " is defined twice");
    }
}

void NrbfReader::chargeSlots(std::uint64_t count, std::size_t offset) {
    // Written as a subtraction because slotsUsed_ + count could overflow; slotsUsed_ never exceeds
    // the limit, so the difference cannot wrap. With a limit of 100 and 90 used, 10 more pass and
    // 11 fail. Slots are charged when declared, since a null run of a few bytes can fill very many
    // of them.
    if (count > limits_.maxSlots - slotsUsed_) in_.failAt(offset, "too many member values and array items");
    slotsUsed_ += static_cast<std::size_t>(count);
}

void NrbfReader::startFilling(std::size_t object) {
    const NrbfObject& target = tree_.objects[object];
    std::size_t slots = 0;
    if (target.kind == ObjectKind::Class) {
        slots = tree_.classOf(target).memberNames.size();
    } else if (target.kind == ObjectKind::Array) {
        slots = 1;
        for (std::int32_t length : target.lengths) slots *= static_cast<std::size_t>(length);
    }
    // Strings, primitive arrays, classes without members and arrays with a length of 0 have
    // nothing left to read and get no frame. The item product was already bounded when the array
    // record was read.
    if (slots > 0) stack_.push_back({object, slots});
}

// All items of an array share one declared type, while the members of a class each have their own,
// found by position. The result refers into the tree, so it must not be kept across the reading of
// further objects or classes.
const MemberType& NrbfReader::slotType(std::size_t object, std::size_t slot) const {
    const NrbfObject& container = tree_.objects[object];
    if (container.kind == ObjectKind::Array) return container.itemType;
    return tree_.classOf(container).memberTypes[slot];
}

// Runs after the last record, so references to later objects and cycles need no special treatment.
// A library id is not in objectsById_ and therefore counts as undefined here. The target must pass
// the same fitsSlot check as an object nested directly in the slot, and only then replaces the
// placeholder null.
void NrbfReader::resolveReferences() {
    for (const PendingReference& reference : references_) {
        auto target = objectsById_.find(reference.id);
        if (target == objectsById_.end()) {
            in_.failAt(reference.offset, "reference to id " + std::to_string(reference.id) + " that no record defines");
        }
        const MemberType& type = slotType(reference.object, reference.slot);
        if (!fitsSlot(type, tree_.objects[target->second])) {
            in_.failAt(reference.offset, "reference to id " + std::to_string(reference.id) +
                                             ", an object that does not fit a slot of type " +
                                             std::string(binaryTypeName(type.binaryType)));
        }
        tree_.objects[reference.object].values[reference.slot] = Value::object(target->second);
    }
}

}  // namespace nrbf

}  // namespace orbel
