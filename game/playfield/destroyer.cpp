/*
 * Removes its object from the scene at the first update that finds it without children.
 */
#include "game/playfield/destroyer.h"

#include "engine/scene/Scene.h"

namespace game {

void destroyer::update() {
    if (object().children().empty()) scene().remove(object());
}

const std::vector<engine::Object*>& destroyer::GetChildren() const { return object().children(); }

}  // namespace game
