/*
 * Owns template objects in one flat list, children included, so a lookup by name has to skip the
 * parented ones and returns the earliest root made.
 */
#include "engine/scene/TemplateStore.h"

namespace engine {

Object& TemplateStore::make(std::string name, Object* parent) {
    objects_.push_back(std::make_unique<Object>(std::move(name), nullptr));
    Object& object = *objects_.back();
    if (parent != nullptr) object.setParent(parent);
    return object;
}

const Object* TemplateStore::find(const std::string& name) const {
    for (const auto& o : objects_) {
        if (o->parent() == nullptr && o->name() == name) return o.get();
    }
    return nullptr;
}

}  // namespace engine
