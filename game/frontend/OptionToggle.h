#pragma once
// A UI toggle that the game's scripts see as their two-state widget (game::Toggle), so
// AutoFireToggle on the same object finds it and reads or sets it.
#include <memory>

#include "engine/ui/Toggle.h"
#include "game/combat/Toggle.h"

namespace game {

class OptionToggle : public ui::Toggle, public game::Toggle {
public:
    std::unique_ptr<engine::Component> clone() const override { return std::make_unique<OptionToggle>(*this); }
    bool isOn() const override { return ui::Toggle::isOn(); }
    void setIsOn(bool on) override { ui::Toggle::setIsOn(on, true); }
};

}  // namespace game
