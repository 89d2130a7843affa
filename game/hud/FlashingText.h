#pragma once
// The lives message: on its text element, flies in from the right to the middle of the
// screen, holds for `delay` seconds, flies out to the left and removes its parent (the
// whole message). Positions are screen pixels of the text's pivot.
#include "engine/scene/Component.h"
#include "engine/Math.h"

namespace game {

class FlashingText : public engine::ComponentOf<FlashingText> {
public:
    int mode = 0;  // 0 fly in, 1 hold, 2 fly out
    int lives = 0;
    float speed = 30;  // pixels per second; screen width × 1.5 once created
    float elapsed = 0;
    float delay = 60;

    void start() override;
    void update() override;

    // Off-screen distance the message starts and ends at, in pixels beyond the edges.
    static constexpr float offscreen = 700;

private:
    void moveTo(engine::Vec3 p);
    engine::Vec3 position_{};
};

}  // namespace game
