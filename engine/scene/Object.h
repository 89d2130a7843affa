#pragma once
// A scene object: name, tag, active flag, transform, ordered children and components.
// Objects are owned by their Scene (live objects) or by a TemplateStore (templates);
// everything else refers to them through ObjectRef.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/ObjectId.h"
#include "engine/scene/ObjectRef.h"
#include "engine/scene/Transform.h"

namespace engine {

class Scene;
class ObjectRef;

class Object {
public:
    Object(std::string name, Scene* scene);
    ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    const std::string& name() const { return name_; }
    void setName(std::string name);
    const std::string& tag() const { return tag_; }
    void setTag(std::string tag);
    bool compareTag(std::string_view tag) const { return tag_ == tag; }

    bool activeSelf() const { return active_; }
    bool activeInHierarchy() const;
    void setActive(bool active);

    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }
    // World position shortcuts.
    Vec3 position() const { return transform_.position(); }
    void setPosition(Vec3 p) { transform_.setPosition(p); }

    Object* parent() const { return parent_; }
    const std::vector<Object*>& children() const { return children_; }
    Object* child(std::size_t i) const { return i < children_.size() ? children_[i] : nullptr; }
    // Re-parents keeping the world position.
    void setParent(Object* parent);

    template <class T, class... Args>
    T& add(Args&&... args) {
        auto component = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *component;
        attach(std::move(component));
        return ref;
    }
    // First component of type T (or derived from it), or null.
    template <class T>
    T* get() const {
        for (const auto& c : components_) {
            if (auto* t = detail::componentAs<T>(c.get())) return t;
        }
        return nullptr;
    }
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    Scene* scene() const { return scene_; }
    ObjectId id() const { return id_; }
    ObjectRef ref() const;
    // Sequence number in creation order (unique per scene, never reused).
    std::uint64_t sequence() const { return sequence_; }
    // Set from the moment the object is removed until the end-of-frame flush deletes it.
    bool removed() const { return removed_; }
    bool isTemplate() const { return scene_ == nullptr; }

private:
    friend class Scene;
    friend class TemplateStore;
    void attach(std::unique_ptr<Component> component);

    std::string name_;
    std::string tag_ = "Untagged";
    bool active_ = true;
    bool removed_ = false;
    bool started_ = false;  // start() has run for the tree this object arrived in
    // Frame in which the object entered the scene; it gets its first update the frame after.
    std::uint64_t bornFrame_ = 0;
    Transform transform_;
    Object* parent_ = nullptr;
    std::vector<Object*> children_;
    std::vector<std::unique_ptr<Component>> components_;
    Scene* scene_ = nullptr;
    ObjectId id_{};
    std::uint64_t sequence_ = 0;
};

template <class T>
T* ObjectRef::get() const {
    Object* object = get();
    return object != nullptr ? object->get<T>() : nullptr;
}

}  // namespace engine
