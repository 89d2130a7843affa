/*
 * Keeps a reference to the main camera from the panel's start; either button removes the panel's
 * own object.
 */
#include "game/frontend/OptionsMenu.h"

#include "engine/scene/Object.h"
#include "engine/scene/Scene.h"
#include "game/playfield/SceneVocabulary.h"

namespace game {

void OptionsMenu::start() { cameraObject = engine::ObjectRef(scene().find(names::MainCamera)); }

void OptionsMenu::back() { scene().remove(object()); }

void OptionsMenu::resume() { scene().remove(object()); }

}  // namespace game
