/*
 * Decides which objects may stand in a slot by comparing the slot's declared type with the
 * object's kind and, for arrays, its item type. Class and SystemClass slots look at the kind, not
 * at the class name; a name is compared only when a one-dimensional primitive array meets a
 * SystemClass slot.
 */
#include "ads/storage/nrbf/NrbfTree.h"

namespace orbel {

namespace nrbf {
namespace {

bool isSinglePrimitiveArray(const NrbfObject& object) {
    return object.kind == ObjectKind::PrimitiveArray && object.arrayType == BinaryArrayType::Single &&
           object.lengths.size() == 1;
}

// The .NET formatter declares arrays of some primitives (decimal[], DateTime[], TimeSpan[])
// as the system class of that array type ("System.Decimal[]") and writes a primitive array.
bool isSystemArrayOf(const std::string& typeName, PrimitiveType primitive) {
    return typeName == "System." + std::string(primitiveTypeName(primitive)) + "[]";
}

}  // namespace

bool fitsSlot(const MemberType& slot, const NrbfObject& object) {
    switch (slot.binaryType) {
        // A primitive value is stored in the Value itself and not as an object of the tree, so no
        // object fits here.
        case BinaryType::Primitive: return false;
        case BinaryType::String: return object.kind == ObjectKind::String;
        case BinaryType::Object: return true;
        case BinaryType::SystemClass:
            // A primitive array of another shape skips this test and is refused by the next line,
            // because its kind is neither Class nor Array.
            if (isSinglePrimitiveArray(object)) return isSystemArrayOf(slot.typeName, object.primitive);
            return object.kind == ObjectKind::Class || object.kind == ObjectKind::Array;
        case BinaryType::Class: return object.kind == ObjectKind::Class || object.kind == ObjectKind::Array;
        case BinaryType::ObjectArray:
            return object.kind == ObjectKind::Array && object.itemType.binaryType == BinaryType::Object;
        case BinaryType::StringArray:
            return object.kind == ObjectKind::Array && object.itemType.binaryType == BinaryType::String;
        case BinaryType::PrimitiveArray:
            return isSinglePrimitiveArray(object) && object.primitive == slot.primitive;
    }
    return false;
}

}  // namespace nrbf

}  // namespace orbel
