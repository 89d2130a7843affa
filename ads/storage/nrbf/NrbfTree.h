#pragma once
// The generic object tree of an MS-NRBF stream: what the records say, with references
// resolved and no knowledge of any schema. NrbfReader builds it from bytes, NrbfJson from
// JSON; CacheBinder turns it into a cache record.
//
// The tree does not own the bytes of its primitive arrays: `bytes` points into the buffer
// that was decoded (keep it alive while the tree is used) or into `ownedBytes`.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <span>
#include <string>
#include <vector>

#include "ads/storage/nrbf/NrbfFormat.h"

namespace orbel {

namespace nrbf {

// The declared type of a member or of an array's items.
struct MemberType {
    BinaryType binaryType = BinaryType::Object;
    PrimitiveType primitive = PrimitiveType::None;  // Primitive and PrimitiveArray
    std::string typeName;                           // SystemClass and Class
    std::string library;                            // Class: name of the library that holds it

    friend bool operator==(const MemberType&, const MemberType&) = default;
};

// Names and types of a class's members, shared by every object of that class.
struct ClassInfo {
    std::string name;
    std::string library;  // empty for system classes
    bool systemClass = false;
    std::vector<std::string> memberNames;
    std::vector<MemberType> memberTypes;
};

// One member value or array item: nothing, a primitive, or a link to an object of the tree.
class Value {
public:
    enum class Kind : std::uint8_t { Null, Primitive, Object };

    static Value null() { return Value(Kind::Null, PrimitiveType::None, 0); }
    // `bits` holds the value's little-endian bytes; for Char and Decimal it is an index
    // into NrbfTree::texts.
    static Value primitive(PrimitiveType type, std::uint64_t bits) { return Value(Kind::Primitive, type, bits); }
    static Value object(std::size_t index) { return Value(Kind::Object, PrimitiveType::None, index); }

    Kind kind() const { return kind_; }
    bool isNull() const { return kind_ == Kind::Null; }
    bool isObject() const { return kind_ == Kind::Object; }
    PrimitiveType primitiveType() const { return type_; }
    std::uint64_t bits() const { return bits_; }
    std::size_t objectIndex() const { return static_cast<std::size_t>(bits_); }

private:
    Value(Kind kind, PrimitiveType type, std::uint64_t bits) : kind_(kind), type_(type), bits_(bits) {}

    Kind kind_;
    PrimitiveType type_;
    std::uint64_t bits_;
};

enum class ObjectKind : std::uint8_t { String, Class, Array, PrimitiveArray };

struct NrbfObject {
    ObjectKind kind = ObjectKind::String;
    std::int32_t id = 0;  // as in the stream; 0 for objects made from JSON

    std::string text;  // String; PrimitiveArray of Char: the characters as UTF-8

    std::size_t classIndex = 0;  // Class: index into NrbfTree::classes
    std::vector<Value> values;   // Class: one per member, in member order; Array: the items;
                                 // PrimitiveArray of Decimal: the items

    BinaryArrayType arrayType = BinaryArrayType::Single;  // Array and PrimitiveArray
    std::vector<std::int32_t> lengths;                     // one per dimension
    std::vector<std::int32_t> lowerBounds;                 // one per dimension, offset array types only
    MemberType itemType;                                   // Array
    PrimitiveType primitive = PrimitiveType::None;         // PrimitiveArray
    std::span<const std::uint8_t> bytes;                   // PrimitiveArray of fixed-size items: the raw items
};

struct NrbfTree {
    std::vector<NrbfObject> objects;
    std::vector<ClassInfo> classes;
    std::vector<std::string> texts;  // values of Char and Decimal primitives
    std::deque<std::vector<std::uint8_t>> ownedBytes;  // primitive-array bytes of trees made in memory
    std::size_t root = 0;  // index into objects

    const ClassInfo& classOf(const NrbfObject& object) const { return classes[object.classIndex]; }
};

// Whether an object may stand in a slot of the declared type: a string for String, an array
// of the right primitive for PrimitiveArray, and so on. The reader and the JSON builder
// check every reference with this.
bool fitsSlot(const MemberType& slot, const NrbfObject& object);

}  // namespace nrbf

}  // namespace orbel
