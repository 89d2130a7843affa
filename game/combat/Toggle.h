#pragma once
// A two-state widget as the game's scripts see it (the options panel's check boxes). The
// widget component implements this beside engine::Component, so a script finds it with
// object().get<Toggle>(); it calls its bound handlers itself when the player flips it.
namespace game {

class Toggle {
public:
    virtual ~Toggle() = default;
    virtual bool isOn() const = 0;
    // Sets the state as the player would, change handlers included.
    virtual void setIsOn(bool on) = 0;
};

}  // namespace game
