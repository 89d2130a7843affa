/*
 * Draws a number below the sum of the usable weights and finds whose share it falls in.
 */
#include "apps/orbel-ad-server/WeightedChoice.h"

namespace adserver {

std::int64_t RandomSource::below(std::int64_t bound) {
    std::lock_guard lock(mutex_);
    return std::uniform_int_distribution<std::int64_t>(0, bound - 1)(engine_);
}

std::optional<std::size_t> chooseByWeight(const std::vector<int>& weights, RandomSource& random) {
    std::int64_t total = 0;
    for (int weight : weights) {
        if (weight >= 1) total += weight;
    }
    if (total == 0) return std::nullopt;
    std::int64_t roll = random.below(total);
    for (std::size_t i = 0; i < weights.size(); ++i) {
        if (weights[i] < 1) continue;
        if (roll < weights[i]) return i;
        // Weights {2, 0, 3} total 5: a roll of 3 passes index 0, becomes 1 and picks index 2.
        roll -= weights[i];
    }
    return std::nullopt;  // not reached: roll < total
}

}  // namespace adserver
