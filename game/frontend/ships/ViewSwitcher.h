#pragma once
// The view switcher on "Main Camera": builds the game view when created and toggles between
// it and the ship-select view. Exactly one of the two exists at a time; a new game view
// brings a new controller in its title loop.
#include "engine/scene/Component.h"
#include "engine/Math.h"

namespace game {

class ViewSwitcher : public engine::ComponentOf<ViewSwitcher> {
public:
    const engine::Object* gameView = nullptr;        // template, root tagged "dasGame"
    const engine::Object* shipSelectView = nullptr;  // template, root tagged "shipSelector"
    bool shipSelectPending = false;                  // a switch to ship selection is pending
    engine::Vec3 position{};                         // where both views are placed

    void start() override;
    // Game view → ship selection (clearing the playfield the title loop left), or back.
    void changeView();

private:
    void removeFirstWithTag(std::string_view tag);
    void removeAllWithTag(std::string_view tag);
};

}  // namespace game
