/*
 * The copy takes this object's x, y and rotation but z 0; without a template the object stays.
 */
#include "game/playfield/ReplaceOnInput.h"

#include "engine/input/Input.h"
#include "engine/scene/Scene.h"

namespace game {

void ReplaceOnInput::update() {
    if (!input().anyKeyDown() || replace == nullptr) return;
    engine::Vec3 p = object().position();
    scene().spawn(*replace, {p.x, p.y, 0}, object().transform().rotationZ());
    scene().remove(object());
}

}  // namespace game
