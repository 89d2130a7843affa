#pragma once
// The generic tree as JSON, for people: orbel-cache prints it and reads it back.
//
//   {"root": VALUE, "objects": [OBJECT...]}
//   OBJECT: {"id": 4, "class": "ServedAd", "library": "...", "members": [MEMBER...]}
//           (a system class has "system": true and no library)
//         | {"id": 3, "array": "Single", "lengths": [4], "itemType": TYPE, "items": [VALUE...]}
//   MEMBER: {"name": "adType", TYPE fields..., "value": VALUE}
//   TYPE:   {"type": "Int32" | "String" | "Byte[]" | "Object" | "ObjectArray" | "StringArray"
//                    | "Class" | "SystemClass", "typeName": ..., "library": ...}
//   VALUE:  null | true | 12 | 0.5 | "text" | {"ref": id} (a class or array object)
//         | {"bytes": "Byte", "base64": "..."} or {"bytes": "Int32", "items": [...]} (a primitive array)
//         | {"primitive": "Int32", "value": 5} (a primitive where the slot is declared Object)
// Texts and primitive arrays are written where they are used; classes and arrays appear once
// in "objects", in the order the stream defined them, so shared and cyclic graphs print flat.
// Single values that JSON numbers cannot carry (NaN, infinities) are the texts "NaN",
// "Infinity" and "-Infinity".
#include <nlohmann/json.hpp>

#include "ads/storage/nrbf/NrbfTree.h"

namespace nrbf {

struct JsonOptions {
    // Byte arrays as {"bytes": "Byte", "length": n, "sha256": "..."} instead of their content.
    bool brief = false;
};

nlohmann::ordered_json treeToJson(const NrbfTree& tree, const JsonOptions& options = {});

// Builds a tree from JSON in the form above (brief byte arrays cannot be read back).
// Throws NrbfError naming the place that does not fit.
NrbfTree treeFromJson(const nlohmann::ordered_json& json);

}  // namespace nrbf
