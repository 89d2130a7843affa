#pragma once
// Behaviour of the stand-in templates made in Placeholders.cpp.
#include "engine/Component.h"
#include "engine/Routine.h"

namespace game {

// Continue panel stand-in: there is no continue offer yet, so the panel ends the game
// through the controller on the frame after it appears.
class ContinueStandIn : public engine::ComponentOf<ContinueStandIn> {
public:
    void start() override;

private:
    engine::Task<void> run();
};

}  // namespace game
