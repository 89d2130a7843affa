#pragma once
// Weighted random choice for the server's decisions (which provider, which house ad).
// One seeded source serves all request threads, so a fixed seed and the same sequence of
// requests give the same answers.
#include <cstdint>
#include <mutex>
#include <optional>
#include <random>
#include <vector>

namespace adserver {

class RandomSource {
public:
    explicit RandomSource(std::uint64_t seed) : engine_(seed) {}

    // Uniform in [0, bound); bound must be at least 1.
    std::int64_t below(std::int64_t bound);

private:
    std::mutex mutex_;
    std::mt19937_64 engine_;
};

// Index of the chosen weight: each entry with weight w >= 1 is chosen with probability
// w / (sum of such weights). Nothing when no weight is 1 or more.
std::optional<std::size_t> chooseByWeight(const std::vector<int>& weights, RandomSource& random);

}  // namespace adserver
