#pragma once
// Generational handle of a scene object: the slot index plus the generation the slot had
// when the object was made. A handle whose generation no longer matches reads as empty.
#include <cstdint>

namespace engine {

struct ObjectId {
    std::uint32_t index = 0;
    std::uint32_t generation = 0;  // 0 = never valid
    friend bool operator==(ObjectId, ObjectId) = default;
    bool valid() const { return generation != 0; }
};

}  // namespace engine
