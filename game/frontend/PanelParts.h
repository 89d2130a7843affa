#pragma once
// Button handlers of a panel are bound in its template, where no copy exists yet; they find
// the panel's components from the pressed element at the time of the press.
#include "engine/scene/Object.h"

namespace game {

// The first component T on `o` or on one of its ancestors, nearest first; null when none.
template <class T>
T* componentAbove(engine::Object& o) {
    for (engine::Object* at = &o; at != nullptr; at = at->parent()) {
        if (T* found = at->get<T>()) return found;
    }
    return nullptr;
}

}  // namespace game
