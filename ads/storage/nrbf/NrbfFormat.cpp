/*
 * Converts the format's type codes between wire bytes, enum members and text names. A byte is
 * range checked before it is cast, so an undefined code comes back as nothing and not as an enum
 * value without a member. Names are looked up by linear search in three constant tables, each used
 * in both directions, so a name that was written reads back as the same member.
 */
#include "ads/storage/nrbf/NrbfFormat.h"

#include <utility>

namespace orbel {

namespace nrbf {
namespace {

// None is left out on purpose of the lookups: its name comes out as "?" and no text reads back as
// None. A new primitive needs an entry here, a size in primitiveSize and a place in the range
// check of primitiveTypeFromCode.
constexpr std::pair<PrimitiveType, std::string_view> kPrimitiveNames[] = {
    {PrimitiveType::Boolean, "Boolean"}, {PrimitiveType::Byte, "Byte"},
    {PrimitiveType::Char, "Char"},       {PrimitiveType::Decimal, "Decimal"},
    {PrimitiveType::Double, "Double"},   {PrimitiveType::Int16, "Int16"},
    {PrimitiveType::Int32, "Int32"},     {PrimitiveType::Int64, "Int64"},
    {PrimitiveType::SByte, "SByte"},     {PrimitiveType::Single, "Single"},
    {PrimitiveType::TimeSpan, "TimeSpan"}, {PrimitiveType::DateTime, "DateTime"},
    {PrimitiveType::UInt16, "UInt16"},   {PrimitiveType::UInt32, "UInt32"},
    {PrimitiveType::UInt64, "UInt64"},
};

constexpr std::pair<BinaryType, std::string_view> kBinaryTypeNames[] = {
    {BinaryType::Primitive, "Primitive"},     {BinaryType::String, "String"},
    {BinaryType::Object, "Object"},           {BinaryType::SystemClass, "SystemClass"},
    {BinaryType::Class, "Class"},             {BinaryType::ObjectArray, "ObjectArray"},
    {BinaryType::StringArray, "StringArray"}, {BinaryType::PrimitiveArray, "PrimitiveArray"},
};

constexpr std::pair<BinaryArrayType, std::string_view> kArrayTypeNames[] = {
    {BinaryArrayType::Single, "Single"},
    {BinaryArrayType::Jagged, "Jagged"},
    {BinaryArrayType::Rectangular, "Rectangular"},
    {BinaryArrayType::SingleOffset, "SingleOffset"},
    {BinaryArrayType::JaggedOffset, "JaggedOffset"},
    {BinaryArrayType::RectangularOffset, "RectangularOffset"},
};

// A value that is not in the table gives "?", which memberIn finds in none of the three tables, so
// such a name does not read back.
template <class Enum, std::size_t N>
std::string_view nameIn(const std::pair<Enum, std::string_view> (&table)[N], Enum value) {
    for (const auto& [member, name] : table) {
        if (member == value) return name;
    }
    return "?";
}

// The comparison is exact, including case: "Int32" is found, "int32" is not.
template <class Enum, std::size_t N>
std::optional<Enum> memberIn(const std::pair<Enum, std::string_view> (&table)[N], std::string_view text) {
    for (const auto& [member, name] : table) {
        if (name == text) return member;
    }
    return std::nullopt;
}

}  // namespace

std::optional<PrimitiveType> primitiveTypeFromCode(std::uint8_t code) {
    // The valid codes are 1 to 16 without 4, which has no member in the enum. Code 0 does have
    // one, None, but is refused because it does not stand for a primitive.
    if (code == 0 || code == 4 || code > 16) return std::nullopt;
    return static_cast<PrimitiveType>(code);
}

std::optional<BinaryType> binaryTypeFromCode(std::uint8_t code) {
    if (code > 7) return std::nullopt;
    return static_cast<BinaryType>(code);
}

std::size_t primitiveSize(PrimitiveType type) {
    switch (type) {
        case PrimitiveType::Boolean:
        case PrimitiveType::Byte:
        case PrimitiveType::SByte: return 1;
        case PrimitiveType::Int16:
        case PrimitiveType::UInt16: return 2;
        case PrimitiveType::Int32:
        case PrimitiveType::UInt32:
        case PrimitiveType::Single: return 4;
        case PrimitiveType::Int64:
        case PrimitiveType::UInt64:
        case PrimitiveType::Double:
        case PrimitiveType::TimeSpan:
        case PrimitiveType::DateTime: return 8;
        // A size of 0 means that there is no fixed size. Callers have to test for it before they
        // divide by the size or step through bytes with it.
        case PrimitiveType::None:
        case PrimitiveType::Char:
        case PrimitiveType::Decimal: return 0;
    }
    return 0;
}

std::string_view primitiveTypeName(PrimitiveType type) { return nameIn(kPrimitiveNames, type); }
std::optional<PrimitiveType> primitiveTypeNamed(std::string_view name) { return memberIn(kPrimitiveNames, name); }
std::string_view binaryTypeName(BinaryType type) { return nameIn(kBinaryTypeNames, type); }
std::optional<BinaryType> binaryTypeNamed(std::string_view name) { return memberIn(kBinaryTypeNames, name); }
std::string_view binaryArrayTypeName(BinaryArrayType type) { return nameIn(kArrayTypeNames, type); }
std::optional<BinaryArrayType> binaryArrayTypeNamed(std::string_view name) { return memberIn(kArrayTypeNames, name); }

}  // namespace nrbf

}  // namespace orbel
