#pragma once
// The splash scene's clock: six seconds after the scene started it loads the game scene.
#include "engine/scene/Component.h"

namespace game {

class Intro : public engine::ComponentOf<Intro> {
public:
    float timer = 0;    // scene clock
    float seconds = 0;  // whole seconds of the scene clock
    int nextScene = 1;  // the game scene's index

    void update() override;

private:
    bool loading_ = false;
};

}  // namespace game
