/*
 * Finds a widget by its action name and operates it through its own click or setIsOn, so the
 * handlers bound to it run.
 */
#include "game/frontend/ButtonAction.h"

#include "engine/scene/Object.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/Toggle.h"

namespace game {

bool pressAction(engine::Scene& scene, std::string_view action) {
    for (engine::Object* o : scene.objects()) {
        if (!o->activeInHierarchy() || o->removed()) continue;
        const auto* named = o->get<ButtonAction>();
        if (named == nullptr || named->action != action) continue;
        if (auto* button = o->get<ui::Button>()) {
            button->click();
            return true;
        }
        // An object with the right action but neither widget is passed over, and the search goes
        // on.
        if (auto* toggle = o->get<ui::Toggle>()) {
            if (toggle->interactable) toggle->setIsOn(!toggle->isOn());
            return true;
        }
    }
    return false;
}

}  // namespace game
