#include "ads/vocabulary/FrameDelay.h"

#include <cmath>

namespace orbel {

std::optional<FrameDelay> FrameDelay::fromAnswer(float SECONDS) {
    if (!std::isfinite(SECONDS) || SECONDS < 0.0f) return std::nullopt;
    return FrameDelay(SECONDS);
}

bool FrameDelay::inRange() const { return stored_ > 0.0f && stored_ <= kMaxSeconds; }

// NaN compares false, so it is out of range.
float FrameDelay::seconds() const { return inRange() ? stored_ : kDefaultSeconds; }

}  // namespace orbel
