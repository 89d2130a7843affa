/*
 * Reaches the engine's services through the owning object and its scene, so these accessors need
 * an attached component and cannot serve in its constructor.
 */
#include "engine/scene/Component.h"

#include "engine/Engine.h"

namespace engine {

Scene& Component::scene() const { return *object_->scene(); }
Engine& Component::engine() const { return object_->scene()->engine(); }
const Clock& Component::time() const { return engine().time(); }
const Input& Component::input() const { return engine().input(); }
Preferences& Component::prefs() const { return engine().prefs(); }
Random& Component::random() const { return engine().random(); }

}  // namespace engine
