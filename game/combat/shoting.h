#pragma once
// Firing, on the ship. With auto-fire on, any finger down fires; in tap mode a touch
// released within 0.15 s fires once and a second finger held still keeps firing. At most
// two shots are in flight, at least 0.15 s apart.
#include <vector>

#include "engine/Component.h"
#include "engine/ObjectRef.h"

namespace engine {
class Object;
}

namespace game {

class gameControler;

class shoting : public engine::ComponentOf<shoting> {
public:
    static constexpr float cadence = 0.15f;     // seconds between shots; also the tap window
    static constexpr int maxInFlight = 2;
    static constexpr float muzzleHeight = 1.2f;  // shots appear this far above the ship

    const engine::Object* shot = nullptr;  // template of one shot
    float theTime = 0;                     // game clock when the current touch began
    float shotTime = 0;                    // earliest game clock for the next shot
    std::vector<engine::Object*> existingShots;  // objects tagged "Shot", refreshed every frame
    engine::ObjectRef gameControl;               // "MasterMind"

    void start() override;
    void update() override;

    // Fires one shot when the cadence and the in-flight limit allow.
    void shootHer();

private:
    bool autoFireOn() const;
    void tapMode();
};

}  // namespace game
