#include "game/frontend/OptionsMenu.h"

#include "engine/scene/Object.h"
#include "engine/scene/Scene.h"
#include "game/playfield/SceneVocabulary.h"

namespace game {

void OptionsMenu::start() { masterMind = engine::ObjectRef(scene().find(names::MainCamera)); }

void OptionsMenu::Back() { scene().remove(object()); }

void OptionsMenu::Resume() { scene().remove(object()); }

}  // namespace game
