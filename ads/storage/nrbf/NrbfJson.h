#pragma once
// The generic tree as JSON, for people: orbel-cache prints it and reads it back.
//
//   {"root": VALUE, "objects": [OBJECT...]}
//   OBJECT: {"id": 4, "class": "ServedAd", "library": "...", "members": [MEMBER...]}
//           (a system class has "system": true and no library; members of a class record
//           without types are declared "Object")
//         | {"id": 3, "array": "Single", "lengths": [4], "itemType": TYPE, "items": [VALUE...]}
//           (offset array types add "lowerBounds": [...], one per dimension)
//   MEMBER: {"name": "adType", TYPE fields..., "value": VALUE}
//   TYPE:   {"type": "Int32" | "String" | "Byte[]" | "Object" | "ObjectArray" | "StringArray"
//                    | "Class" | "SystemClass", "typeName": ..., "library": ...}
//   VALUE:  null | true | 12 | 0.5 | "text" | {"ref": id} (a class or array object)
//         | {"bytes": "Byte", "base64": "..."} or {"bytes": "Int32", "items": [...]} (a primitive array;
//           Char arrays as {"bytes": "Char", "text": "..."}, Decimals as texts; other shapes add
//           "array", "lengths" and "lowerBounds")
//         | {"primitive": "Int32", "value": 5} (a primitive where the slot is declared Object)
// Texts and primitive arrays are written where they are used; classes and arrays appear once
// in "objects", in the order the stream defined them, so shared and cyclic graphs print flat.
// Single and Double values keep their bits: numbers are written in the shortest form that
// reads back to the same value; what JSON numbers cannot carry is a text: "Infinity",
// "-Infinity", "NaN" for the quiet NaN 0x7FC00000 (Double 0x7FF8000000000000) and
// "NaN:0x7FC00001" (the bits in hex) for any other NaN.
#include <ostream>

#include <nlohmann/json.hpp>

#include "ads/storage/nrbf/NrbfTree.h"

namespace orbel {

namespace nrbf {

struct JsonOptions {
    // Byte arrays as {"bytes": "Byte", "length": n, "sha256": "..."} instead of their content.
    bool brief = false;
};

// Writes the JSON as it goes, so a dump needs little memory beyond the tree.
void writeTreeJson(const NrbfTree& tree, const JsonOptions& options, std::ostream& out);
// The same as a document, for tests and small trees.
nlohmann::ordered_json treeToJson(const NrbfTree& tree, const JsonOptions& options = {});

// Builds a tree from JSON in the form above (brief byte arrays cannot be read back).
// Throws NrbfError naming the place that does not fit.
NrbfTree treeFromJson(const nlohmann::ordered_json& json);

}  // namespace nrbf

}  // namespace orbel
