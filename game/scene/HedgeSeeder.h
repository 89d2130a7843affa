#pragma once
// Scene data of the giver: it rests at the top for a while, then falls down the field at a
// random x as an "addWall" object, so hedge rows with an empty slot get a hedge where it
// crosses them; at the bottom it removes itself and the controller places a new giver.
#include "engine/Component.h"

namespace game {

class HedgeSeeder : public engine::ComponentOf<HedgeSeeder> {
public:
    float rest = 8;     // seconds at the top before falling
    float speed = 12;   // units per second; fast enough to cross a row trigger in one step
    float bottom = -7;  // removes itself below this height

    void start() override;
    void fixedUpdate() override;

private:
    float restLeft_ = 0;
};

}  // namespace game
