/*
 * Sums the priorities that bound a roll and maps the roll back to a record's index.
 */
#include "ads/house/LocalAdChoice.h"

#include <algorithm>
#include <limits>

namespace orbel {

namespace house {

std::int32_t priorityTotal(std::span<const std::int32_t> priorities) {
    // Summed in 64 bits, so large priorities cannot overflow before the clamp.
    std::int64_t total = 0;
    for (std::int32_t priority : priorities) total += priority;
    total = std::clamp<std::int64_t>(total, std::numeric_limits<std::int32_t>::min(),
                                     std::numeric_limits<std::int32_t>::max());
    return static_cast<std::int32_t>(total);
}

std::optional<std::size_t> chooseWeighted(std::span<const std::int32_t> priorities, std::int64_t roll) {
    std::int64_t low = 0;
    for (std::size_t i = 0; i < priorities.size(); ++i) {
        if (priorities[i] < 1) continue;
        const std::int64_t high = low + priorities[i];
        // With priorities 2, 0 and 3, rolls 0 to 2 pick index 0 and rolls 3 to 5 pick index 2.
        if (low <= roll && roll <= high) return i;
        low = high;
    }
    return std::nullopt;
}

}  // namespace house

}  // namespace orbel
