#pragma once
// Base of every behaviour attached to a scene object. The scene calls the hooks below;
// components never delete objects or each other directly.
#include <memory>
#include <string_view>

namespace engine {

class Object;
class Scene;
class Engine;
class Clock;
class Input;
class Preferences;
class Random;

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

}  // namespace engine
