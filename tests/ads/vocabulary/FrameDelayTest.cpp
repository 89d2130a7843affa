// The one rule for a house ad's seconds per frame, for every value a peer or a file can hold.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "ads/vocabulary/FrameDelay.h"

using namespace orbel;

namespace {

TEST(FrameDelay, EveryKindOfValueLandsOnOneRule) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* what;
        float value;
        bool fromAnswer;  // an answer may carry it
        bool inRange;     // plays as given; the server may serve it
        float seconds;    // what a view rests on a frame
    };
    const Case cases[] = {
        {"absent (reads as 0)", 0.0f, true, false, 0.5f},
        {"negative zero", -0.0f, true, false, 0.5f},
        {"smallest positive", 1.4e-45f, true, true, 1.4e-45f},
        {"usual", 0.25f, true, true, 0.25f},
        {"the longest", 60.0f, true, true, 60.0f},
        {"just above a minute", 60.5f, true, false, 0.5f},
        {"huge", 1e30f, true, false, 0.5f},
        {"infinite", inf, false, false, 0.5f},
        {"negative", -0.5f, false, false, 0.5f},
        {"minus infinity", -inf, false, false, 0.5f},
        {"NaN", nan, false, false, 0.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const FrameDelay delay(c.value);
        const std::optional<FrameDelay> read = FrameDelay::fromAnswer(c.value);
        EXPECT_EQ(read.has_value(), c.fromAnswer);
        // Kept bit for bit, so a cache file writes back what it read.
        if (read) {
            EXPECT_EQ(std::signbit(read->stored()), std::signbit(c.value));
        }
        EXPECT_EQ(delay.inRange(), c.inRange);
        EXPECT_EQ(delay.seconds(), c.seconds);
    }
    EXPECT_EQ(FrameDelay().stored(), 0.0f);
}

}  // namespace
