#pragma once
// Firing, on the ship. With auto-fire on, any finger down fires; in tap mode a touch
// released within 0.15 s fires once and a second finger held still keeps firing. At most
// two shots are in flight, at least 0.15 s apart.
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/ObjectRef.h"

namespace engine {
class Object;
}

namespace game {

class GameController;

class Shooting : public engine::ComponentOf<Shooting> {
public:
    static constexpr float cadence = 0.15f;     // seconds between shots; also the tap window
    static constexpr int maxInFlight = 2;
    static constexpr float muzzleHeight = 1.2f;  // shots appear this far above the ship
    // The float game clock rounds: at 60 fps the ninth frame after a shot lands on the
    // cadence itself and would fire or not by the rounding of the two times. A frame that
    // reaches the cadence within this slack counts as past it, so shots leave 0.15 s apart at
    // 60 (and 240) fps and the next frame after 0.15 s at any other rate.
    static constexpr float clockSlack = 0.0005f;

    const engine::Object* shotTemplate = nullptr;  // what one shot is spawned from
    float touchBeganAt = 0;                        // game clock when the current touch began
    float nextShotAt = 0;                          // earliest game clock for the next shot
    std::vector<engine::Object*> shotsInFlight;  // objects tagged "Shot", refreshed every frame
    engine::ObjectRef controllerObject;          // "MasterMind"

    void start() override;
    void update() override;

    // Fires one shot when the cadence and the in-flight limit allow.
    void fireIfReady();

private:
    bool autoFireOn() const;
    void tapMode();
};

}  // namespace game
