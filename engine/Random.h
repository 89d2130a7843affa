#pragma once
// Seeded random source (xoshiro128**): the same seed gives the same sequence on every
// machine. The engine keeps two: one for gameplay and ad choices (replays depend on it)
// and one for anything cosmetic.
#include <cstdint>

namespace engine {

class Random {
public:
    explicit Random(std::uint64_t seed = 1) { reseed(seed); }
    void reseed(std::uint64_t seed);

    std::uint32_t next();
    // Uniform integer in [lo, hi], both ends included.
    int range(int lo, int hi);
    // Uniform float in [lo, hi], both ends included.
    float range(float lo, float hi);
    // Uniform in [0, 1].
    float value();

private:
    std::uint32_t s_[4];
};

}  // namespace engine
