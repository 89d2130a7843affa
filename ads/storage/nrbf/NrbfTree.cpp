#include "ads/storage/nrbf/NrbfTree.h"

namespace nrbf {

bool fitsSlot(const MemberType& slot, const NrbfObject& object) {
    switch (slot.binaryType) {
        case BinaryType::Primitive: return false;
        case BinaryType::String: return object.kind == ObjectKind::String;
        case BinaryType::Object: return true;
        case BinaryType::SystemClass:
        case BinaryType::Class: return object.kind == ObjectKind::Class || object.kind == ObjectKind::Array;
        case BinaryType::ObjectArray:
            return object.kind == ObjectKind::Array && object.itemType.binaryType == BinaryType::Object;
        case BinaryType::StringArray:
            return object.kind == ObjectKind::Array && object.itemType.binaryType == BinaryType::String;
        case BinaryType::PrimitiveArray:
            return object.kind == ObjectKind::PrimitiveArray && object.primitive == slot.primitive &&
                   object.arrayType == BinaryArrayType::Single && object.lengths.size() == 1;
    }
    return false;
}

}  // namespace nrbf
