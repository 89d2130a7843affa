#pragma once
// Replaces its object by a copy of `replace` on the first key press or touch.
#include "engine/scene/Component.h"

namespace engine {
class Object;
}

namespace game {

class ReplaceOnInput : public engine::ComponentOf<ReplaceOnInput> {
public:
    const engine::Object* replace = nullptr;  // template

    void update() override;
};

}  // namespace game
