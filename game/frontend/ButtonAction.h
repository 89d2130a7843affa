#pragma once
// Names a UI button or toggle by the action it performs ("accept", "decline", "options",
// "back", ...), so that scripted runs and tests press it by that name rather than by its
// object's name.
#include <string>
#include <string_view>
#include <utility>

#include "engine/scene/Component.h"

namespace engine {
class Scene;
}

namespace game {

class ButtonAction : public engine::ComponentOf<ButtonAction> {
public:
    ButtonAction() = default;
    explicit ButtonAction(std::string name) : action(std::move(name)) {}

    std::string action;
};

// Presses the first active UI button or toggle whose action is `action`, as a tap would: a
// button clicks, a toggle flips. One that is not interactable takes the press and does
// nothing. False when no active one carries that action.
bool pressAction(engine::Scene& scene, std::string_view action);

}  // namespace game
