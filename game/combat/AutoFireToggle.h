#pragma once
// On the options panel's auto-fire toggle: keeps the preference "AutoFire" and the toggle
// in step. 1 (the default) fires whenever a finger is down, 0 fires on taps.
#include "engine/scene/Component.h"

namespace game {

class Toggle;

class AutoFireToggle : public engine::ComponentOf<AutoFireToggle> {
public:
    Toggle* toggle = nullptr;  // the own toggle, found when created

    void start() override;
    // Stores the toggle's state in "AutoFire"; bound to the toggle's change event.
    void storeState();
};

}  // namespace game
