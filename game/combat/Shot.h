#pragma once
// One shot in flight (tag "Shot"): climbs 60 units a second and leaves at the top of the
// field or as soon as the player is hit. Contacts are its collisions component's.
#include "engine/scene/Component.h"
#include "engine/scene/ObjectRef.h"

namespace game {

class Shot : public engine::ComponentOf<Shot> {
public:
    static constexpr float speed = 60;   // units per second
    static constexpr float topY = 20.5f;  // removed at or above this height

    engine::ObjectRef controllerObject;  // "MasterMind"

    void start() override;
    void update() override;
};

}  // namespace game
