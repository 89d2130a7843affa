#pragma once
// Prototype object trees kept outside the live scene; Scene::spawn deep-copies them.
// Declared once each, by the scene's builder; they live until the scene is unloaded.
#include <memory>
#include <string>
#include <vector>

#include "engine/scene/Object.h"

namespace engine {

class TemplateStore {
public:
    // A new template object (under `parent`, itself a template, when given).
    Object& make(std::string name, Object* parent = nullptr);
    // The root template of that name, or null.
    const Object* find(const std::string& name) const;
    void clear() { objects_.clear(); }

private:
    std::vector<std::unique_ptr<Object>> objects_;
};

}  // namespace engine
