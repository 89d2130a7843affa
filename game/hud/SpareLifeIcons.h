#pragma once
// On the lives display (tag "lives"): removes the spare-life icons "Life1" and "Life2" as
// the controller counts hits, and the whole display at the third.
#include "engine/scene/Component.h"
#include "engine/scene/ObjectRef.h"

namespace game {

class SpareLifeIcons : public engine::ComponentOf<SpareLifeIcons> {
public:
    engine::ObjectRef controllerObject;  // "MasterMind"
    int hit = 0;

    void start() override;
    void update() override;
};

}  // namespace game
