#include "game/frontend/Intro.h"

#include <cmath>

#include "engine/time/Clock.h"
#include "engine/Engine.h"

namespace game {

void Intro::update() {
    timer = time().sceneTime();
    seconds = std::floor(timer);
    // Whole seconds above 5: the scene clock has reached 6.0.
    if (seconds > 5 && !loading_) {
        loading_ = true;
        engine().loadScene(nextScene);
    }
}

}  // namespace game
