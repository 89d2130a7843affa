#pragma once
// Codes of the MS-NRBF binary serialization format, and the fixed sizes of its primitives.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace orbel {

namespace nrbf {

enum class RecordType : std::uint8_t {
    SerializedStreamHeader = 0x00,
    ClassWithId = 0x01,
    SystemClassWithMembers = 0x02,
    ClassWithMembers = 0x03,
    SystemClassWithMembersAndTypes = 0x04,
    ClassWithMembersAndTypes = 0x05,
    BinaryObjectString = 0x06,
    BinaryArray = 0x07,
    MemberPrimitiveTyped = 0x08,
    MemberReference = 0x09,
    ObjectNull = 0x0A,
    MessageEnd = 0x0B,
    BinaryLibrary = 0x0C,
    ObjectNullMultiple256 = 0x0D,
    ObjectNullMultiple = 0x0E,
    ArraySinglePrimitive = 0x0F,
    ArraySingleObject = 0x10,
    ArraySingleString = 0x11,
    MethodCall = 0x15,
    MethodReturn = 0x16,
};

// The declared type of a member or array item.
enum class BinaryType : std::uint8_t {
    Primitive = 0,
    String = 1,
    Object = 2,
    SystemClass = 3,
    Class = 4,
    ObjectArray = 5,
    StringArray = 6,
    PrimitiveArray = 7,
};

enum class PrimitiveType : std::uint8_t {
    None = 0,  // not a primitive (never written)
    Boolean = 1,
    Byte = 2,
    Char = 3,
    Decimal = 5,
    Double = 6,
    Int16 = 7,
    Int32 = 8,
    Int64 = 9,
    SByte = 10,
    Single = 11,
    TimeSpan = 12,
    DateTime = 13,
    UInt16 = 14,
    UInt32 = 15,
    UInt64 = 16,
};

enum class BinaryArrayType : std::uint8_t {
    Single = 0,
    Jagged = 1,
    Rectangular = 2,
    SingleOffset = 3,
    JaggedOffset = 4,
    RectangularOffset = 5,
};

// Largest array length the format's readers accept.
inline constexpr std::int64_t kMaxArrayLength = 2147483591;
// Largest rank of a BinaryArray.
inline constexpr std::int32_t kMaxRank = 32;

// The primitive with this code, or nothing for undefined codes (4, 17 Null, 18 String, ...).
std::optional<PrimitiveType> primitiveTypeFromCode(std::uint8_t code);
std::optional<BinaryType> binaryTypeFromCode(std::uint8_t code);

// Bytes of one value on the wire; 0 for the variable-length Char and Decimal.
std::size_t primitiveSize(PrimitiveType type);

// Names as the format document spells them ("Int32", "PrimitiveArray", ...), and back.
std::string_view primitiveTypeName(PrimitiveType type);
std::optional<PrimitiveType> primitiveTypeNamed(std::string_view name);
std::string_view binaryTypeName(BinaryType type);
std::optional<BinaryType> binaryTypeNamed(std::string_view name);
std::string_view binaryArrayTypeName(BinaryArrayType type);
std::optional<BinaryArrayType> binaryArrayTypeNamed(std::string_view name);

}  // namespace nrbf

}  // namespace orbel
