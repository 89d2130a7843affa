#pragma once
// Seconds one frame of a house ad's animation rests: "Banner_Delay" in the ad server's
// catalogue and answers, and in the cache files. One rule for every value, wherever it
// comes from:
//   - in (0, 60]: plays as given; the only values the ad server serves;
//   - anything else plays kDefaultSeconds: 0 (what an answer without the element reads as,
//     "not given"), negative, NaN, above a minute, infinite. Played as they are, 0 would
//     stop the cycle or divide by zero and a huge value would freeze it.
// An answer may carry 0 or any finite positive number, kept as sent so that a record stores
// what the server said; a negative or non-finite one is refused with its entry. The stored
// value is never rewritten, so a cache file reads and writes back bit for bit.
#include <optional>

namespace orbel {

class FrameDelay {
public:
    static constexpr float kDefaultSeconds = 0.5f;
    static constexpr float kMaxSeconds = 60.0f;

    constexpr FrameDelay() = default;
    constexpr explicit FrameDelay(float stored) : stored_(stored) {}

    // SECONDS as an answer may carry it; nothing for a negative or non-finite number.
    static std::optional<FrameDelay> fromAnswer(float SECONDS);

    // The value as received or stored.
    float stored() const { return stored_; }
    // In (0, 60]: plays as given.
    bool inRange() const;
    // The seconds a view rests on a frame.
    float seconds() const;

    friend bool operator==(FrameDelay, FrameDelay) = default;

private:
    float stored_ = 0.0f;
};

}  // namespace orbel
