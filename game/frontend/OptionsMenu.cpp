#include "game/frontend/OptionsMenu.h"

#include "engine/Object.h"
#include "engine/Scene.h"
#include "game/playfield/SceneVocabulary.h"

namespace game {

void OptionsMenu::start() { masterMind = engine::ObjectRef(scene().find(names::MainCamera)); }

void OptionsMenu::Back() { scene().remove(object()); }

void OptionsMenu::Resume() { scene().remove(object()); }

}  // namespace game
