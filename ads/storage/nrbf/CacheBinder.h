#pragma once
// Turns a generic tree into one of the four cache root kinds, matching classes and members
// by name (members may come in any order) and checking the shape as it goes: exact class
// names, any library name, the expected member types, one list whose items array holds
// `_size` distinct elements followed by nulls, and the caps of CacheSchema.h.
#include <string>

#include "ads/storage/CacheObject.h"
#include "ads/storage/nrbf/NrbfTree.h"

namespace orbel {

namespace nrbf {

class CacheBinder {
public:
    // Throws NrbfError saying what does not fit.
    static CacheObject bind(const NrbfTree& tree);

    // "a text of 11 bytes", "a list of 2 ServedAd"
    static std::string describe(const CacheObject& object);
};

}  // namespace nrbf

}  // namespace orbel
