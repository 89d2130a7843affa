/*
 * Turns an object tree into JSON text and such JSON back into a tree. JsonWriter lists class and
 * array objects flat under "objects" and points to them with {"ref": id}, while strings and
 * primitive arrays are written in place where a slot holds them. JsonReader works in passes,
 * because a reference may point to an entry further down: it declares the listed objects, fills in
 * their values, reads the root and then resolves the references it noted. Its checks report
 * failures as NrbfError, with the place in the document.
 */
#include "ads/storage/nrbf/NrbfJson.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <limits>
#include <map>
#include <set>
#include <sstream>

#include "ads/storage/nrbf/Base64.h"
#include "ads/storage/nrbf/JsonStream.h"
#include "ads/storage/nrbf/NrbfError.h"
#include "ads/storage/nrbf/Sha256.h"
#include "ads/storage/nrbf/Utf8.h"

namespace orbel {

namespace nrbf {
namespace {

// Keys keep the order they are written in, so a dump reads top-down like the stream.
using json = nlohmann::ordered_json;

// Moves the value's top bit up to bit 63 and shifts back arithmetically, which copies the sign
// downwards. For size 1 and bits 0xFE the shift is 56 and the result -2. The size must be 1 to 8,
// since a shift by 64 is undefined.
std::int64_t signExtend(std::uint64_t bits, std::size_t size) {
    const unsigned shift = static_cast<unsigned>(64 - 8 * size);
    return static_cast<std::int64_t>(bits << shift) >> shift;
}

// The quiet NaNs that "NaN" stands for; any other NaN is written with its bits.
constexpr std::uint32_t kSingleNaN = 0x7FC00000u;
constexpr std::uint64_t kDoubleNaN = 0x7FF8000000000000u;

// Leading zeros are kept, because floatingBits accepts exactly 8 digits for a Single and 16 for a
// Double.
std::string hexBits(std::uint64_t bits, int digits) {
    static const char hex[] = "0123456789ABCDEF";
    std::string text = "0x";
    for (int i = digits - 1; i >= 0; --i) text += hex[(bits >> (4 * i)) & 0xF];
    return text;
}

// JSON has no notation for NaN or the infinities, so these become texts. The NaN text is made from
// the bits and not from the float, which keeps sign and payload: the Single 0x7FC00001 is written
// as "NaN:0x7FC00001".
template <class Float, class Bits>
void writeFloating(JsonStream& out, Bits bits, Bits quietNaN, int hexDigits) {
    const auto value = std::bit_cast<Float>(bits);
    if (std::isnan(value)) {
        out.string(bits == quietNaN ? std::string("NaN") : "NaN:" + hexBits(bits, hexDigits));
    } else if (std::isinf(value)) {
        out.string(value > 0 ? "Infinity" : "-Infinity");
    } else {
        out.number(value);
    }
}

// ---- tree to JSON -------------------------------------------------------------------------

class JsonWriter {
public:
    // The tree and the stream are held by reference and must outlive the writer. The ids are fixed
    // here, before any output, because a reference may be written ahead of the object it names.
    JsonWriter(const NrbfTree& tree, const JsonOptions& options, std::ostream& out)
        : tree_(tree), options_(options), out_(out), ids_(jsonIds(tree)) {}

    void run() {
        out_.beginObject();
        out_.key("root");
        objectValue(tree_.root);
        out_.key("objects");
        out_.beginArray();
        for (std::size_t i = 0; i < tree_.objects.size(); ++i) {
            const NrbfObject& object = tree_.objects[i];
            // Strings and primitive arrays get no entry of their own, since objectValue writes
            // them in full where they are used.
            if (object.kind == ObjectKind::Class) classEntry(i);
            if (object.kind == ObjectKind::Array) arrayEntry(i);
        }
        out_.endArray();
        out_.endObject();
    }

private:
    // Stream ids where they name one object; inline value types (ids below 1, which may
    // repeat) get ids of their own, above every stream id where those leave room, else the
    // smallest ones no stream object uses. Every id stays in 1..2^31-1, as the reader wants.
    static std::vector<std::int32_t> jsonIds(const NrbfTree& tree) {
        std::set<std::int32_t> used;
        for (const NrbfObject& object : tree.objects) {
            if (object.id > 0) used.insert(object.id);
        }
        // Counted in 64 bits, so that one more than a used id of 2147483647 does not overflow but
        // fails the INT32_MAX test below. With stream ids 5 and 9, the first inline object gets
        // 10.
        std::int64_t above = used.empty() ? 1 : std::int64_t{*used.rbegin()} + 1;
        // Comes into use once `above` has passed INT32_MAX. With ids 1, 2 and 2147483647 taken,
        // the inline objects get 3, 4 and so on.
        std::int32_t free = 1;
        std::vector<std::int32_t> ids;
        for (const NrbfObject& object : tree.objects) {
            if (object.id > 0) {
                ids.push_back(object.id);
            } else if (above <= INT32_MAX) {
                ids.push_back(static_cast<std::int32_t>(above++));
            } else {
                while (used.count(free) != 0) ++free;
                ids.push_back(free++);
            }
        }
        return ids;
    }

    // Takes the object's position in tree_.objects, not its stream id, which inline objects may
    // share.
    std::int64_t jsonId(std::size_t index) const { return ids_[index]; }

    // Adds its keys to the JSON object that the caller has open; readType expects the same keys.
    // An array of Int32 is written as "Int32[]", so one text carries both the kind and the item
    // type.
    void typeFields(const MemberType& type) {
        out_.key("type");
        switch (type.binaryType) {
            case BinaryType::Primitive: out_.string(primitiveTypeName(type.primitive)); break;
            case BinaryType::PrimitiveArray: out_.string(std::string(primitiveTypeName(type.primitive)) + "[]"); break;
            default: out_.string(binaryTypeName(type.binaryType)); break;
        }
        if (type.binaryType == BinaryType::Class || type.binaryType == BinaryType::SystemClass) {
            out_.key("typeName");
            out_.string(type.typeName);
        }
        if (type.binaryType == BinaryType::Class) {
            out_.key("library");
            out_.string(type.library);
        }
    }

    void integers(const char* name, const std::vector<std::int32_t>& values) {
        out_.key(name);
        out_.beginArray();
        for (std::int32_t value : values) out_.integer(value);
        out_.endArray();
    }

    void classEntry(std::size_t index) {
        const NrbfObject& object = tree_.objects[index];
        const ClassInfo& info = tree_.classOf(object);
        out_.beginObject();
        out_.key("id");
        out_.integer(jsonId(index));
        out_.key("class");
        out_.string(info.name);
        // A class has either "system": true or a library. declareClass asks for the library
        // whenever the first is missing.
        if (info.systemClass) {
            out_.key("system");
            out_.boolean(true);
        } else {
            out_.key("library");
            out_.string(info.library);
        }
        out_.key("members");
        out_.beginArray();
        // Names, types and values run in parallel, so the object must hold one value for each
        // member of its class.
        for (std::size_t m = 0; m < info.memberNames.size(); ++m) {
            out_.beginObject();
            out_.key("name");
            out_.string(info.memberNames[m]);
            typeFields(info.memberTypes[m]);
            out_.key("value");
            value(object.values[m], info.memberTypes[m]);
            out_.endObject();
        }
        out_.endArray();
        out_.endObject();
    }

    void arrayEntry(std::size_t index) {
        const NrbfObject& object = tree_.objects[index];
        out_.beginObject();
        out_.key("id");
        out_.integer(jsonId(index));
        out_.key("array");
        out_.string(binaryArrayTypeName(object.arrayType));
        integers("lengths", object.lengths);
        if (!object.lowerBounds.empty()) integers("lowerBounds", object.lowerBounds);
        out_.key("itemType");
        out_.beginObject();
        typeFields(object.itemType);
        out_.endObject();
        out_.key("items");
        out_.beginArray();
        // The items form one flat list whatever the rank, and "lengths" holds the shape: lengths
        // of 2 and 3 go with six items in a row.
        for (const Value& item : object.values) value(item, object.itemType);
        out_.endArray();
        out_.endObject();
    }

    void value(const Value& value, const MemberType& slot) {
        switch (value.kind()) {
            case Value::Kind::Null: out_.null(); return;
            case Value::Kind::Object: objectValue(value.objectIndex()); return;
            case Value::Kind::Primitive: break;
        }
        // A primitive slot already declares the type, so the bare value is enough. In another slot
        // the type has to travel with the value: an Int32 of 7 becomes {"primitive": "Int32",
        // "value": 7}.
        if (slot.binaryType == BinaryType::Primitive) {
            primitive(value);
            return;
        }
        out_.beginObject();
        out_.key("primitive");
        out_.string(primitiveTypeName(value.primitiveType()));
        out_.key("value");
        primitive(value);
        out_.endObject();
    }

    // Strings and primitive arrays are repeated at each place that holds them, and the reader
    // makes a separate object from each copy. Class and array objects are written as references,
    // which keeps shared objects shared and lets cycles end.
    void objectValue(std::size_t index) {
        const NrbfObject& object = tree_.objects[index];
        switch (object.kind) {
            case ObjectKind::String: out_.string(object.text); return;
            case ObjectKind::PrimitiveArray: primitiveArray(object); return;
            default:
                out_.beginObject();
                out_.key("ref");
                out_.integer(jsonId(index));
                out_.endObject();
        }
    }

    void primitiveArray(const NrbfObject& object) {
        out_.beginObject();
        out_.key("bytes");
        out_.string(primitiveTypeName(object.primitive));
        // A plain one-dimensional array needs no shape, because readLengths then takes the number
        // of items as its one length.
        if (object.lengths.size() != 1 || object.arrayType != BinaryArrayType::Single) {
            out_.key("array");
            out_.string(binaryArrayTypeName(object.arrayType));
            integers("lengths", object.lengths);
        }
        if (!object.lowerBounds.empty()) integers("lowerBounds", object.lowerBounds);
        switch (object.primitive) {
            case PrimitiveType::Byte: byteItems(object.bytes); break;
            case PrimitiveType::Char:
                out_.key("text");
                out_.string(object.text);
                break;
            case PrimitiveType::Decimal:
                out_.key("items");
                out_.beginArray();
                // Decimals have no fixed size, so they are kept as values whose texts lie in
                // tree_.texts, and not as raw bytes.
                for (const Value& item : object.values) primitive(item);
                out_.endArray();
                break;
            default: fixedSizeItems(object); break;
        }
        out_.endObject();
    }

    void byteItems(std::span<const std::uint8_t> bytes) {
        // A brief dump replaces the contents with their length and hash. It cannot be read back;
        // makePrimitiveArray refuses an entry with "sha256".
        if (options_.brief) {
            out_.key("length");
            out_.unsignedInteger(bytes.size());
            out_.key("sha256");
            out_.string(sha256Hex(bytes));
            return;
        }
        // Whole groups of three bytes encode on their own, so the text is written in pieces.
        constexpr std::size_t kPiece = 3 * 16384;
        out_.key("base64");
        out_.beginString();
        // The piece size is a multiple of 3, so padding can appear only at the very end. 100000
        // bytes go out as pieces of 49152, 49152 and 1696 bytes. An empty array runs no piece and
        // gives "".
        for (std::size_t at = 0; at < bytes.size(); at += kPiece) {
            out_.stringPiece(base64Encode(bytes.subspan(at, std::min(kPiece, bytes.size() - at))));
        }
        out_.endString();
    }

    // Must not be called for Char or Decimal: their size of 0 would keep the loop from advancing.
    // primitiveArray handles both before it gets here.
    void fixedSizeItems(const NrbfObject& object) {
        const std::size_t size = primitiveSize(object.primitive);
        out_.key("items");
        out_.beginArray();
        for (std::size_t at = 0; at + size <= object.bytes.size(); at += size) {
            std::uint64_t bits = 0;
            // The lowest byte comes first: the Int16 bytes 01 02 give 0x0201, which is 513. The
            // widening before the shift is needed, as bytes past the fourth would not fit an int.
            for (std::size_t k = 0; k < size; ++k) bits |= std::uint64_t{object.bytes[at + k]} << (8 * k);
            primitive(Value::primitive(object.primitive, bits));
        }
        out_.endArray();
    }

    void primitive(const Value& value) {
        const PrimitiveType type = value.primitiveType();
        const std::uint64_t bits = value.bits();
        switch (type) {
            case PrimitiveType::Boolean: out_.boolean(bits != 0); return;
            case PrimitiveType::Char:
            // For these two types the bits are not the value but an index into tree_.texts.
            case PrimitiveType::Decimal: out_.string(tree_.texts[bits]); return;
            case PrimitiveType::Single:
                writeFloating<float>(out_, static_cast<std::uint32_t>(bits), kSingleNaN, 8);
                return;
            case PrimitiveType::Double: writeFloating<double>(out_, bits, kDoubleNaN, 16); return;
            case PrimitiveType::SByte:
            case PrimitiveType::Int16:
            case PrimitiveType::Int32:
            case PrimitiveType::Int64:
            // The bits hold just the value's own bytes, without its sign above them: an Int16 of
            // -2 is held as 0xFFFE and would print as 65534 if it were not extended.
            case PrimitiveType::TimeSpan: out_.integer(signExtend(bits, primitiveSize(type))); return;
            // Takes the unsigned integers and also DateTime, whose 64 bits are written as one
            // plain number and so come back unchanged.
            default: out_.unsignedInteger(bits); return;
        }
    }

    const NrbfTree& tree_;
    JsonOptions options_;
    JsonStream out_;
    std::vector<std::int32_t> ids_;  // per object of the tree
};

// ---- JSON to tree -------------------------------------------------------------------------

[[noreturn]] void fail(const std::string& where, const std::string& what) { throw NrbfError(where + ": " + what); }

// Returns a reference into the document, so the document must outlive it. A key whose value is
// null counts as present, and the caller decides whether null is allowed.
const json& field(const json& object, const char* name, const std::string& where) {
    if (!object.is_object()) fail(where, "expected a JSON object");
    auto it = object.find(name);
    if (it == object.end()) fail(where, std::string("\"") + name + "\" is missing");
    return *it;
}

std::string textField(const json& object, const char* name, const std::string& where) {
    const json& value = field(object, name, where);
    if (!value.is_string()) fail(where, std::string("\"") + name + "\" must be a text");
    return value.get<std::string>();
}

// Reads one document per instance: run() moves the finished tree out, and the id tables it built
// belong to that document alone.
class JsonReader {
public:
    NrbfTree run(const json& document) {
        const json& objects = field(document, "objects", "the document");
        if (!objects.is_array()) fail("the document", "\"objects\" must be an array");
        // Declaring adds exactly one tree object per entry, so the listed objects come ahead of
        // the strings and primitive arrays that filling appends. It also makes the ids known
        // before the root is read.
        for (std::size_t i = 0; i < objects.size(); ++i) declare(objects[i], "object " + std::to_string(i));
        for (std::size_t i = 0; i < objects.size(); ++i) fill(objects[i], declared_[i], "object " + std::to_string(i));
        tree_.root = readRoot(field(document, "root", "the document"));
        // Comes last, since it overwrites slots that exist only after filling and needs the index
        // of each listed object.
        resolve();
        return std::move(tree_);
    }

private:
    // A reference met while filling. `object` and `slot` say where the target goes, `type` is the
    // slot's declared type for the check that has to wait until the target is known, and `where`
    // serves the error message.
    struct Pending {
        std::size_t object;
        std::size_t slot;
        std::int64_t id;
        MemberType type;
        std::string where;
    };

    // The root is a text, a primitive array or a reference to a class or array object.
    std::size_t readRoot(const json& root) {
        if (root.is_string()) return makeString(root.get<std::string>(), "root");
        if (root.is_object() && root.contains("bytes")) return makePrimitiveArray(root, "root");
        if (!root.is_object() || !root.contains("ref") || !root["ref"].is_number_integer()) {
            fail("root", "must be a text, a \"bytes\" value or {\"ref\": id}");
        }
        const auto id = root["ref"].get<std::int64_t>();
        // The range is checked before the id is narrowed to 32 bits; otherwise 4294967297 would
        // turn into 1 and find the wrong object. An id out of range is treated like an unknown
        // one.
        auto target = id > 0 && id <= INT32_MAX ? byId_.find(static_cast<std::int32_t>(id)) : byId_.end();
        if (target == byId_.end()) fail("root", "reference to id " + std::to_string(id) + " that no object has");
        return target->second;
    }

    // Hands out an index and not a reference, because adding further objects may move the earlier
    // ones.
    std::size_t addObject(NrbfObject object) {
        tree_.objects.push_back(std::move(object));
        return tree_.objects.size() - 1;
    }

    MemberType readType(const json& entry, const std::string& where) const {
        const std::string name = textField(entry, "type", where);
        MemberType type;
        if (auto primitive = primitiveTypeNamed(name)) {
            type.binaryType = BinaryType::Primitive;
            type.primitive = *primitive;
        } else if (name.ends_with("[]") && primitiveTypeNamed(name.substr(0, name.size() - 2))) {
            type.binaryType = BinaryType::PrimitiveArray;
            type.primitive = *primitiveTypeNamed(name.substr(0, name.size() - 2));
        } else if (auto binary = binaryTypeNamed(name);
                   binary && *binary != BinaryType::Primitive && *binary != BinaryType::PrimitiveArray) {
            // The bare names "Primitive" and "PrimitiveArray" do not get this far, as they leave
            // open which primitive is meant. "Int32" and "Int32[]" are the accepted forms.
            type.binaryType = *binary;
        } else {
            fail(where, "unknown type \"" + name + "\"");
        }
        if (type.binaryType == BinaryType::Class || type.binaryType == BinaryType::SystemClass) {
            type.typeName = textField(entry, "typeName", where);
        }
        if (type.binaryType == BinaryType::Class) type.library = textField(entry, "library", where);
        return type;
    }

    // Registers an entry's id, kind and types but leaves its values to fill(). Ids must be unique,
    // because byId_ maps each to a single object.
    void declare(const json& entry, const std::string& where) {
        const json& idValue = field(entry, "id", where);
        if (!idValue.is_number_integer() || idValue.get<std::int64_t>() < 1 ||
            idValue.get<std::int64_t>() > INT32_MAX) {
            fail(where, "\"id\" must be a whole number from 1 to 2147483647");
        }
        const auto id = static_cast<std::int32_t>(idValue.get<std::int64_t>());
        if (byId_.count(id) != 0) fail(where, "id " + std::to_string(id) + " is used twice");
        NrbfObject object;
        object.id = id;
        if (entry.contains("class")) {
            object.kind = ObjectKind::Class;
            object.classIndex = declareClass(entry, where);
        } else if (entry.contains("array")) {
            object.kind = ObjectKind::Array;
            readArrayShape(entry, object, where);
            object.itemType = readType(field(entry, "itemType", where), where + ", itemType");
            // The writer never lists such an array under "objects"; its items are written in
            // place, as a primitive array.
            if (object.itemType.binaryType == BinaryType::Primitive)
                fail(where, "primitive items belong in a \"bytes\" value");
        } else {
            fail(where, "an object needs \"class\" or \"array\"");
        }
        byId_[id] = addObject(std::move(object));
        declared_.push_back(byId_[id]);
    }

    std::size_t declareClass(const json& entry, const std::string& where) {
        ClassInfo info;
        info.name = textField(entry, "class", where);
        // Only the JSON value true counts. With false or another value the class is an ordinary
        // one and needs a library.
        info.systemClass = entry.contains("system") && entry["system"] == true;
        if (!info.systemClass) info.library = textField(entry, "library", where);
        const json& members = field(entry, "members", where);
        if (!members.is_array()) fail(where, "\"members\" must be an array");
        for (std::size_t m = 0; m < members.size(); ++m) {
            const std::string memberWhere = where + ", member " + std::to_string(m);
            std::string name = textField(members[m], "name", memberWhere);
            for (const std::string& earlier : info.memberNames) {
                if (earlier == name) fail(memberWhere, "\"" + name + "\" is declared twice");
            }
            info.memberNames.push_back(std::move(name));
            info.memberTypes.push_back(readType(members[m], memberWhere));
        }
        // Each class entry gets its own ClassInfo, even when two entries have the same class name,
        // so their member lists may differ.
        tree_.classes.push_back(std::move(info));
        return tree_.classes.size() - 1;
    }

    void fill(const json& entry, std::size_t index, const std::string& where) {
        if (tree_.objects[index].kind == ObjectKind::Class) {
            // Reading the key unchecked is allowed only because declareClass has made sure that
            // "members" is there and is an array; on a const object, operator[] with a missing key
            // is undefined.
            const json& members = entry["members"];
            for (std::size_t m = 0; m < members.size(); ++m) {
                const MemberType type = tree_.classOf(tree_.objects[index]).memberTypes[m];
                // Values are appended in member order, which keeps value m beside member type m.
                pushValue(index, field(members[m], "value", where), type, where + ", member " + std::to_string(m));
            }
            return;
        }
        const json& items = field(entry, "items", where);
        if (!items.is_array()) fail(where, "\"items\" must be an array");
        // The shape is settled before the items are read, so a mismatch is reported without adding
        // objects for them.
        tree_.objects[index].lengths = readLengths(entry, items.size(), where);
        checkLowerBounds(tree_.objects[index], where);
        // A copy is needed: pushValue may add objects and so move the one that holds this type.
        const MemberType type = tree_.objects[index].itemType;
        for (std::size_t i = 0; i < items.size(); ++i)
            pushValue(index, items[i], type, where + ", item " + std::to_string(i));
    }

    // "array" (the array type, Single when left out) and "lowerBounds" (offset types only).
    static void readArrayShape(const json& entry, NrbfObject& object, const std::string& where) {
        if (entry.contains("array")) {
            const auto arrayType = binaryArrayTypeNamed(textField(entry, "array", where));
            if (!arrayType) fail(where, "unknown array type");
            object.arrayType = *arrayType;
        }
        if (!entry.contains("lowerBounds")) return;
        // The range alone is checked here. How many bounds there must be depends on the lengths,
        // so checkLowerBounds tests that once they are known.
        for (const json& bound : entry["lowerBounds"]) {
            if (!bound.is_number_integer() || bound.get<std::int64_t>() < INT32_MIN ||
                bound.get<std::int64_t>() > INT32_MAX) {
                fail(where, "lower bounds must be 32-bit whole numbers");
            }
            object.lowerBounds.push_back(static_cast<std::int32_t>(bound.get<std::int64_t>()));
        }
    }

    static void checkLowerBounds(const NrbfObject& object, const std::string& where) {
        // Relies on the order of the enum, where the three offset types come after the three
        // without offset.
        const bool offset = object.arrayType >= BinaryArrayType::SingleOffset;
        if (offset ? object.lowerBounds.size() != object.lengths.size() : !object.lowerBounds.empty()) {
            fail(where, "an offset array needs one lower bound per dimension, another array none");
        }
    }

    static std::vector<std::int32_t> readLengths(const json& entry, std::size_t items, const std::string& where) {
        if (!entry.contains("lengths")) return {static_cast<std::int32_t>(items)};
        std::vector<std::int32_t> lengths;
        std::uint64_t product = 1;
        for (const json& length : entry["lengths"]) {
            if (!length.is_number_integer() || length.get<std::int64_t>() < 0 ||
                length.get<std::int64_t>() > INT32_MAX) {
                fail(where, "array lengths must be whole numbers from 0");
            }
            lengths.push_back(static_cast<std::int32_t>(length.get<std::int64_t>()));
            // Saturates above `items` rather than stopping there: a later length of 0 still
            // makes the product 0 (a [2, 0] array holds no items).
            const auto n = static_cast<std::uint64_t>(lengths.back());
            // The division tests for overflow before multiplying. For 6 items, lengths 2 and 3
            // give 2 and then 6, which matches. With 2 and 4, the test 2 > 7 / 4 holds and the
            // product becomes 7, which cannot match.
            product = (n != 0 && product > (items + 1) / n) ? items + 1 : product * n;
        }
        // Empty lengths need their own test, because the product would still be 1 and match an
        // array with one item.
        if (lengths.empty() || product != items) fail(where, "\"lengths\" do not match the number of items");
        return lengths;
    }

    void pushValue(std::size_t container, const json& value, const MemberType& slot, const std::string& where) {
        // Read first: reading may add objects and move the one that receives the value.
        const Value read = readValue(container, value, slot, where);
        tree_.objects[container].values.push_back(read);
    }

    Value readValue(std::size_t container, const json& value, const MemberType& slot, const std::string& where) {
        // Comes ahead of the null test, so null is refused in a primitive slot.
        if (slot.binaryType == BinaryType::Primitive) return readPrimitive(value, slot.primitive, where);
        if (value.is_null()) return Value::null();
        if (value.is_string()) return placed(makeString(value.get<std::string>(), where), slot, where);
        if (!value.is_object()) fail(where, "expected null, a text or an object");
        if (value.contains("ref")) {
            const json& id = value["ref"];
            if (!id.is_number_integer()) fail(where, "\"ref\" must be a whole number");
            // The current number of values is the index that the null returned below will get when
            // pushValue appends it. resolve() later replaces that null with the target.
            pending_.push_back(
                {container, tree_.objects[container].values.size(), id.get<std::int64_t>(), slot, where});
            return Value::null();
        }
        if (value.contains("bytes")) return placed(makePrimitiveArray(value, where), slot, where);
        if (value.contains("primitive")) {
            // Only an Object slot can hold a boxed primitive. Slots declared as a primitive have
            // been dealt with above and take the bare value.
            if (slot.binaryType != BinaryType::Object) fail(where, "a typed primitive fits only a slot of type Object");
            const auto type = primitiveTypeNamed(textField(value, "primitive", where));
            if (!type) fail(where, "unknown primitive type");
            return readPrimitive(field(value, "value", where), *type, where);
        }
        fail(where, "expected \"ref\", \"bytes\" or \"primitive\"");
    }

    // Used for objects just made and for resolved references, so both go through the same type
    // check.
    Value placed(std::size_t object, const MemberType& slot, const std::string& where) const {
        if (!fitsSlot(slot, tree_.objects[object])) fail(where, "the value does not fit a slot of this type");
        return Value::object(object);
    }

    std::size_t makeString(const std::string& text, const std::string& where) {
        const auto* data = reinterpret_cast<const std::uint8_t*>(text.data());
        // The document may have been built in code and not parsed, so its texts can hold any
        // bytes, while JsonStream needs valid UTF-8 to write them again.
        if (!isValidUtf8(std::span(data, text.size()))) fail(where, "text is not valid UTF-8");
        NrbfObject object;
        object.kind = ObjectKind::String;
        object.text = text;
        return addObject(std::move(object));
    }

    std::size_t makePrimitiveArray(const json& value, const std::string& where) {
        const auto type = primitiveTypeNamed(textField(value, "bytes", where));
        if (!type) fail(where, "unknown primitive array type");
        NrbfObject object;
        object.kind = ObjectKind::PrimitiveArray;
        object.primitive = *type;
        readArrayShape(value, object, where);
        // Stays empty for Char and Decimal, whose contents are kept in the object's text and
        // values.
        std::vector<std::uint8_t> bytes;
        std::size_t count = 0;
        if (*type == PrimitiveType::Char) {
            object.text = textField(value, "text", where);
            const auto* data = reinterpret_cast<const std::uint8_t*>(object.text.data());
            if (!isValidUtf8(std::span(data, object.text.size()))) fail(where, "text is not valid UTF-8");
            for (std::uint8_t byte : object.text) {
                // Counts UTF-16 units, not bytes. Continuation bytes are skipped, and a four-byte
                // sequence counts as 2 because it becomes a surrogate pair: the letter a followed
                // by U+1F600 gives 3.
                if ((byte & 0xC0) != 0x80) count += utf8SequenceLength(byte) == 4 ? 2 : 1;
            }
        } else if (*type == PrimitiveType::Decimal) {
            const json& items = field(value, "items", where);
            if (!items.is_array()) fail(where, "\"items\" must be an array");
            for (const json& item : items) object.values.push_back(readPrimitive(item, *type, where));
            count = object.values.size();
        } else if (*type == PrimitiveType::Byte) {
            if (value.contains("sha256")) fail(where, "a brief dump holds no bytes; dump without --brief");
            auto decoded = base64Decode(textField(value, "base64", where));
            if (!decoded) fail(where, "\"base64\" is not valid base64");
            bytes = std::move(*decoded);
        } else {
            const json& items = field(value, "items", where);
            if (!items.is_array()) fail(where, "\"items\" must be an array");
            const std::size_t size = primitiveSize(*type);
            for (const json& item : items) {  // fixed-size items
                const std::uint64_t bits = readPrimitive(item, *type, where).bits();
                // Stores the lowest byte first, the order in which fixedSizeItems puts them
                // together: an Int32 of 258 becomes 02 01 00 00.
                for (std::size_t k = 0; k < size; ++k) bytes.push_back(static_cast<std::uint8_t>(bits >> (8 * k)));
            }
        }
        // Char and Decimal have been counted above, and their size of 0 must not be divided by.
        if (primitiveSize(*type) != 0) count = bytes.size() / primitiveSize(*type);
        object.lengths = readLengths(value, count, where);
        checkLowerBounds(object, where);
        tree_.ownedBytes.push_back(std::move(bytes));
        // Taken from the stored vector, since the local one has given up its contents in the move.
        object.bytes = tree_.ownedBytes.back();
        return addObject(std::move(object));
    }

    Value readPrimitive(const json& value, PrimitiveType type, const std::string& where) {
        switch (type) {
            case PrimitiveType::Boolean:
                if (!value.is_boolean()) fail(where, "expected true or false");
                return Value::primitive(type, value.get<bool>() ? 1 : 0);
            case PrimitiveType::Single: return Value::primitive(type, floatingBits<float, std::uint32_t>(value, where));
            case PrimitiveType::Double: return Value::primitive(type, floatingBits<double, std::uint64_t>(value, where));
            case PrimitiveType::Char:
            case PrimitiveType::Decimal: {
                if (!value.is_string()) fail(where, "expected a text");
                // The text goes into the tree's table and the value carries its index, which is
                // how JsonWriter finds it again.
                tree_.texts.push_back(value.get<std::string>());
                return Value::primitive(type, tree_.texts.size() - 1);
            }
            default: return Value::primitive(type, integerBits(value, type, where));
        }
    }

    // A Single or Double: a JSON number, or "NaN", "NaN:0x<bits>", "Infinity", "-Infinity".
    template <class Float, class Bits>
    static Bits floatingBits(const json& value, const std::string& where) {
        // Whole numbers are accepted too, so 1 and 1.0 give the same bits.
        if (value.is_number()) return std::bit_cast<Bits>(static_cast<Float>(value.get<double>()));
        if (value == "NaN") return std::bit_cast<Bits>(std::numeric_limits<Float>::quiet_NaN());
        if (value == "Infinity") return std::bit_cast<Bits>(std::numeric_limits<Float>::infinity());
        if (value == "-Infinity") return std::bit_cast<Bits>(-std::numeric_limits<Float>::infinity());
        if (value.is_string()) {
            const std::string text = value.get<std::string>();
            Bits bits = 0;
            constexpr std::size_t kDigits = 2 * sizeof(Bits);
            // The prefix takes 6 characters, so the text is 14 long for a Single and 22 for a
            // Double. Shorter spellings are refused and not padded.
            if (text.size() == 6 + kDigits && text.starts_with("NaN:0x")) {
                const char* first = text.data() + 6;
                const auto parsed = std::from_chars(first, text.data() + text.size(), bits, 16);
                // All digits must have been used and the bits must really be a NaN:
                // "NaN:0x3F800000" is refused, as those are the bits of 1.0.
                if (parsed.ec == std::errc() && parsed.ptr == text.data() + text.size() &&
                    std::isnan(std::bit_cast<Float>(bits))) {
                    return bits;
                }
            }
        }
        fail(where, "expected a number, \"NaN\", \"NaN:0x<bits of a NaN>\", \"Infinity\" or \"-Infinity\"");
    }

    // Returns the value in its own low bytes with zeros above, the form that signExtend later
    // widens again. The type must have a fixed size.
    static std::uint64_t integerBits(const json& value, PrimitiveType type, const std::string& where) {
        const std::size_t size = primitiveSize(type);
        const bool isSigned = type == PrimitiveType::SByte || type == PrimitiveType::Int16 ||
                              type == PrimitiveType::Int32 || type == PrimitiveType::Int64 ||
                              type == PrimitiveType::TimeSpan;
        // Size 8 is a case of its own because a shift by 64 is undefined. Size 2 gives 0xFFFF.
        const std::uint64_t mask = size == 8 ? ~std::uint64_t{0} : (std::uint64_t{1} << (8 * size)) - 1;
        if (value.is_number_unsigned()) {
            const auto number = value.get<std::uint64_t>();
            // Half the mask is the largest signed value: 0xFFFF >> 1 is 32767 for an Int16. The
            // parser stores numbers without a minus sign as unsigned, so they are checked here.
            const std::uint64_t largest = isSigned ? mask >> 1 : mask;
            if (number > largest) fail(where, "number out of range for " + std::string(primitiveTypeName(type)));
            return number;
        }
        if (value.is_number_integer() && isSigned) {
            const auto number = value.get<std::int64_t>();
            // A 64-bit type needs no limit, since any std::int64_t fits it. For an Int16 the limit
            // is 32768, which allows -32768 to 32767.
            const std::int64_t limit = size < 8 ? std::int64_t{1} << (8 * size - 1) : 0;
            if (size < 8 && (number < -limit || number >= limit)) {
                fail(where, "number out of range for " + std::string(primitiveTypeName(type)));
            }
            // Cuts off the sign bits above the type's size: an Int16 of -2 becomes 0xFFFE.
            return static_cast<std::uint64_t>(number) & mask;
        }
        // Reached by fractions and other JSON values, and by a negative number for an unsigned
        // type.
        fail(where, "expected a whole number for " + std::string(primitiveTypeName(type)));
    }

    // By now all listed objects are known, so references forwards, backwards or to the object
    // itself are handled alike. No objects are added here, so the indices noted in pending_ still
    // hold.
    void resolve() {
        for (const Pending& reference : pending_) {
            auto target = reference.id > 0 && reference.id <= INT32_MAX
                              ? byId_.find(static_cast<std::int32_t>(reference.id))
                              : byId_.end();
            if (target == byId_.end())
                fail(reference.where, "reference to id " + std::to_string(reference.id) + " that no object has");
            tree_.objects[reference.object].values[reference.slot] =
                placed(target->second, reference.type, reference.where);
        }
    }

    NrbfTree tree_;
    // From the JSON id to the index in tree_.objects. Strings and primitive arrays have no id and
    // cannot be the target of a "ref".
    std::map<std::int32_t, std::size_t> byId_;
    std::vector<std::size_t> declared_;
    std::vector<Pending> pending_;
};

}  // namespace

void writeTreeJson(const NrbfTree& tree, const JsonOptions& options, std::ostream& out) {
    JsonWriter(tree, options, out).run();
    // JsonStream ends at the closing brace, so the final line break is added here.
    out << "\n";
}

// Goes through the written text, so the result has the same content and key order as writeTreeJson
// gives. The whole text and the parsed document are in memory at once, which makes writeTreeJson
// the better choice for large trees.
nlohmann::ordered_json treeToJson(const NrbfTree& tree, const JsonOptions& options) {
    std::ostringstream text;
    writeTreeJson(tree, options, text);
    return nlohmann::ordered_json::parse(text.str());
}

NrbfTree treeFromJson(const nlohmann::ordered_json& json) { return JsonReader().run(json); }

}  // namespace nrbf

}  // namespace orbel
