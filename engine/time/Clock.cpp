/*
 * Advances the real and game clocks by one frame and converts seconds to the integer nanoseconds
 * they count in.
 */
#include "engine/time/Clock.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

std::int64_t toNs(double seconds) { return static_cast<std::int64_t>(std::llround(seconds * 1e9)); }

}  // namespace

// The floor of 1 ms keeps the step above zero: stepFraction divides by it.
void Clock::setFixedDeltaTime(float seconds) { fixedStepNs_ = std::max<std::int64_t>(toNs(seconds), 1'000'000); }

void Clock::setMaximumDeltaTime(float seconds) { maxFrameNs_ = std::max<std::int64_t>(toNs(seconds), 1'000'000); }

float Clock::stepFraction() const {
    // Slightly negative after a step taken within fixedStepDue's slack, hence the clamp.
    const double past = static_cast<double>(gameNs_ - fixedNs_) / static_cast<double>(fixedStepNs_);
    return static_cast<float>(std::clamp(past, 0.0, 1.0));
}

void Clock::beginFrame(double realSeconds) {
    ++frame_;
    realFrameNs_ = std::max<std::int64_t>(toNs(realSeconds), 0);
    realNs_ += realFrameNs_;
    // Only game time is capped: a 2 s stall adds 2 s to realNs_ but, at scale 0.5 and the default
    // cap, about 0.167 s to gameNs_.
    std::int64_t capped = std::min(realFrameNs_, maxFrameNs_);
    frameNs_ = toNs(static_cast<double>(capped) * 1e-9 * timeScale_);
    gameNs_ += frameNs_;
}

}  // namespace engine
