/*
 * Changes an object's own state and then tells its scene, which keeps indexes and caches built
 * from that state. The scene is told only once the object has a valid id, which adopt() gives it;
 * before that, changes stay local.
 */
#include "engine/scene/Object.h"
#include <utility>

#include "engine/scene/Scene.h"

namespace engine {

Object::Object(std::string name, Scene* scene) : name_(std::move(name)), transform_(*this), scene_(scene) {}

Object::~Object() = default;

void Object::setName(std::string name) {
    if (name == name_) return;
    // The old name is kept because the scene needs it to find the index entry to take out.
    std::string old = std::exchange(name_, std::move(name));
    if (scene_ != nullptr && id_.valid()) scene_->renamed(*this, old);
}

void Object::setTag(std::string tag) {
    if (tag == tag_) return;
    std::string old = std::exchange(tag_, std::move(tag));
    if (scene_ != nullptr && id_.valid()) scene_->retagged(*this, old);
}

bool Object::activeInHierarchy() const {
    for (const Object* o = this; o != nullptr; o = o->parent_) {
        if (!o->active_) return false;
    }
    return true;
}

void Object::setActive(bool active) {
    if (active == active_) return;
    // Must be read before the flag changes: the scene compares it with the new state to decide
    // whether hooks run.
    bool was = activeInHierarchy();
    active_ = active;
    if (scene_ != nullptr && id_.valid()) scene_->activeChanged(*this, was);
}

void Object::setParent(Object* parent) {
    // World placement is read under the old parent and written back under the new one, which
    // recomputes the local values.
    Vec3 world = transform_.position();
    float rotation = transform_.rotationZ();
    if (parent_ != nullptr) std::erase(parent_->children_, this);
    parent_ = parent;
    if (parent_ != nullptr) parent_->children_.push_back(this);
    transform_.setPosition(world);
    transform_.setRotationZ(rotation);
    if (scene_ != nullptr && id_.valid()) scene_->reparented();
}

ObjectRef Object::ref() const { return ObjectRef(scene_, id_); }

void Object::attach(std::unique_ptr<Component> component) {
    component->object_ = this;
    component->started_ = false;
    Component& added = *component;
    components_.push_back(std::move(component));
    if (scene_ != nullptr && id_.valid()) scene_->attached(added);
    // A component added to an object that already runs starts at once.
    if (scene_ != nullptr && id_.valid() && started_ && activeInHierarchy()) {
        // Set before start() so that toggling the object from inside it cannot start the component
        // twice.
        added.started_ = true;
        added.start();
        added.onEnable();
    }
}

ObjectRef::ObjectRef(const Object* object) {
    if (object != nullptr) *this = object->ref();
}

Object* ObjectRef::get() const { return scene_ != nullptr ? scene_->resolve(id_) : nullptr; }

}  // namespace engine
