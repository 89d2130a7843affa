#include "game/combat/AutoFireToggle.h"

#include <optional>

#include "engine/scene/Object.h"
#include "engine/storage/Preferences.h"
#include "game/combat/Toggle.h"
#include "game/playfield/SceneVocabulary.h"

namespace game {

void AutoFireToggle::start() {
    toggle = object().get<Toggle>();
    std::optional<int> stored = prefs().intValue(prefkeys::AutoFire);
    if (!stored) {
        // First run: auto-fire, and the toggle stays as the panel made it.
        prefs().setInt(prefkeys::AutoFire, 1);
        return;
    }
    if (toggle != nullptr) toggle->setIsOn(*stored != 0);
}

void AutoFireToggle::storeState() {
    if (toggle == nullptr) return;
    prefs().setInt(prefkeys::AutoFire, toggle->isOn() ? 1 : 0);
}

}  // namespace game
