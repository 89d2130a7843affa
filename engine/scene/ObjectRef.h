#pragma once
// Weak reference to a live scene object. Reads as empty once the object has been flushed
// at the end of the frame in which it was removed (and for a default-made reference).
#include "engine/scene/ObjectId.h"

namespace engine {

class Object;
class Scene;

class ObjectRef {
public:
    ObjectRef() = default;
    ObjectRef(Scene* scene, ObjectId id) : scene_(scene), id_(id) {}
    explicit ObjectRef(const Object* object);

    Object* get() const;
    Object* operator->() const { return get(); }
    explicit operator bool() const { return get() != nullptr; }
    void reset() { *this = ObjectRef(); }
    ObjectId id() const { return id_; }
    friend bool operator==(const ObjectRef& a, const ObjectRef& b) { return a.id_ == b.id_ && a.scene_ == b.scene_; }

    // The first component of type T on the referenced object, or null.
    template <class T>
    T* get() const;

private:
    Scene* scene_ = nullptr;
    ObjectId id_{};
};

}  // namespace engine
