/*
 * Records the position on both sides of a step and blends the two for drawing.
 */
#include "engine/time/StepInterpolation.h"

#include <algorithm>

#include "engine/scene/Object.h"

namespace engine {

void StepInterpolation::stepBegins() { from_ = object().position(); }

void StepInterpolation::stepEnds() {
    to_ = object().position();
    stepped_ = true;
}

Vec3 StepInterpolation::drawnPosition(float fraction) const {
    const Vec3 now = object().position();
    if (!stepped_ || !(now == to_)) return now;
    const float t = std::clamp(fraction, 0.0f, 1.0f);
    // From x 2 to x 4, fraction 0.25 draws x 2.5.
    return from_ + (to_ - from_) * t;
}

}  // namespace engine
