#pragma once
// Base of every behaviour attached to a scene object. The scene calls the hooks below;
// components never delete objects or each other directly.
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <type_traits>
#include <typeinfo>

namespace engine {

class Object;
class Scene;
class Engine;
class Clock;
class Input;
class Preferences;
class Random;

// A kind of component the scene keeps a list of (Scene::tracked), so that the systems which
// need every component of that kind read the list instead of walking the scene. A tracked
// class returns the address of its kind (one inline constant) from trackedKind().
struct TrackedKind {
    const char* name;
};

class Component {
public:
    virtual ~Component() = default;

    // Deep copy for template spawning. Implemented by ComponentOf<T> through T's copy
    // constructor, so a component's fields are copied as authored in the template.
    virtual std::unique_ptr<Component> clone() const = 0;

    // Called once, when the object first exists in the live scene and is active (right
    // after a spawn's whole tree has been copied and placed, so siblings can be found).
    virtual void start() {}
    // Called every frame, after the frame's fixed steps.
    virtual void update() {}
    // Called every fixed step (default 0.02 s of game time), before the frame's update.
    virtual void fixedUpdate() {}
    // Called when the object becomes active or inactive in the hierarchy.
    virtual void onEnable() {}
    virtual void onDisable() {}
    // Called once at the end of the frame in which the object was removed.
    virtual void onDestroy() {}
    // Called after each fixed step while this object's trigger box overlaps another's.
    virtual void onTriggerStay2D(Object& /*other*/) {}
    // The list the scene keeps this component in, or null.
    virtual const TrackedKind* trackedKind() const { return nullptr; }

    Object& object() const { return *object_; }
    Scene& scene() const;
    Engine& engine() const;
    const Clock& time() const;
    const Input& input() const;
    Preferences& prefs() const;
    Random& random() const;

    bool enabled() const { return enabled_; }
    void setEnabled(bool on) { enabled_ = on; }

private:
    friend class Object;
    friend class Scene;
    Object* object_ = nullptr;
    bool enabled_ = true;
    bool started_ = false;
};

// CRTP helper: gives a component its clone() from its copy constructor.
template <class Derived>
class ComponentOf : public Component {
public:
    std::unique_ptr<Component> clone() const override {
        return std::make_unique<Derived>(static_cast<const Derived&>(*this));
    }
};

namespace detail {

// Whether a component of the most-derived class `type` is a T (T itself, derived from it, or
// a cross-cast to it): decided by one dynamic_cast per class and thread, then remembered in a
// small open-addressed table keyed by the class's type_info.
template <class T>
bool isKindOf(const Component& component, const std::type_info& type) {
    constexpr std::size_t kSlots = 64;
    struct Memo {
        std::array<const std::type_info*, kSlots> type{};
        std::array<bool, kSlots> is{};
    };
    thread_local Memo memo;
    std::size_t start = (reinterpret_cast<std::uintptr_t>(&type) >> 4) % kSlots;
    for (std::size_t probe = 0; probe < kSlots; ++probe) {
        std::size_t i = (start + probe) % kSlots;
        if (memo.type[i] == &type) return memo.is[i];
        if (memo.type[i] == nullptr) {
            memo.type[i] = &type;
            memo.is[i] = dynamic_cast<const T*>(&component) != nullptr;
            return memo.is[i];
        }
    }
    return dynamic_cast<const T*>(&component) != nullptr;  // table full: no memo
}

// `component` as a T, or null. The common case (the component is exactly a T) is one
// comparison of type_info addresses; a class that is not a T costs a table look-up.
template <class T>
T* componentAs(Component* component) {
    const std::type_info& type = typeid(*component);
    if constexpr (std::is_base_of_v<Component, T>) {
        if (&type == &typeid(T)) return static_cast<T*>(component);
    }
    return isKindOf<T>(*component, type) ? dynamic_cast<T*>(component) : nullptr;
}

}  // namespace detail

}  // namespace engine
