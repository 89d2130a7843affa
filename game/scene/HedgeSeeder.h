#pragma once
// Scene data of the giver: it rests unseen at the top for a while, then falls down the field
// at a random x as an "addWall" object, so hedge rows with an empty slot get a hedge where
// it crosses them; at the bottom it removes itself and the controller places a new giver.
#include "engine/scene/Component.h"

namespace game {

class HedgeSeeder : public engine::ComponentOf<HedgeSeeder> {
public:
    // Units per fixed step. Rows lie 1 apart and meet the giver's trigger within ±0.1 of
    // their height; falling a fifth of a row per step from a height on the rows' half-unit
    // grid, the giver stands on every row's height for exactly one step, and never within
    // a trigger for two steps, so it plants once on every row it passes.
    static constexpr float fallPerStep = 0.2f;

    float rest = 8;     // seconds at the top before falling
    float bottom = -7;  // removes itself below this height

    void start() override;
    void fixedUpdate() override;

private:
    float restLeft_ = 0;
    float startY_ = 0;
    int fallSteps_ = 0;  // the height follows from the count, so the grid never drifts
};

}  // namespace game
