#pragma once
// Turns a loaded cache object into the expected root kind, or into nothing.
#include <optional>
#include <utility>
#include <variant>

#include "ads/storage/CacheObject.h"

namespace orbel {

class TryCastMethod {
public:
    // True, with `result` holding the object, when `obj` holds a T (std::string or one of the
    // three list types); otherwise false, with `result` empty. An empty `result` is "no cached
    // object", never an empty list a caller could take for an empty cached list. Never throws
    // for a foreign or missing object.
    template <class T>
    static bool TryCast(const std::optional<CacheObject>& obj, std::optional<T>& result) {
        if (obj && std::holds_alternative<T>(*obj)) {
            result = std::get<T>(*obj);
            return true;
        }
        result.reset();
        return false;
    }

    // The same, moving the object out instead of copying it (catalogues hold images).
    template <class T>
    static bool TryCast(std::optional<CacheObject>&& obj, std::optional<T>& result) {
        if (obj && std::holds_alternative<T>(*obj)) {
            result = std::get<T>(std::move(*obj));
            return true;
        }
        result.reset();
        return false;
    }
};

}  // namespace orbel
