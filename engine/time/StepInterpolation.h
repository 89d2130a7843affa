#pragma once
// Smooth drawing of a fixed-step mover. Movers step 50 times a second while frames come
// faster (or at another rate), so drawing a mover where its last step left it makes it
// jerk. With this component the renderer draws it between where it stood before its last
// step and where that step left it, at the fraction of a step the game clock has run past
// that step. Drawing only: the object's position (what logic, contacts and dumps read)
// stays where the step put it.
#include "engine/scene/Component.h"
#include "engine/Math.h"

namespace engine {

class StepInterpolation : public ComponentOf<StepInterpolation> {
public:
    static constexpr TrackedKind kind{"StepInterpolation"};
    const TrackedKind* trackedKind() const override { return &kind; }

    // Called by the engine around every fixed step in which the object takes part.
    void stepBegins();
    void stepEnds();

    // Where to draw the object, `fraction` (0..1) of a step after its last step. An object
    // that has not stepped yet, or was moved since its last step (placed by a per-frame
    // script), is drawn where it is.
    Vec3 drawnPosition(float fraction) const;

private:
    Vec3 from_{};
    Vec3 to_{};
    bool stepped_ = false;
};

}  // namespace engine
