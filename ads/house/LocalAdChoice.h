#pragma once
// The house-ad module's own weighted choice, as a pure function of the priorities and the
// roll so that every roll can be checked.
//
// The roll is a uniform integer from 0 to the sum of all priorities (negative ones
// included), both ends included. Records are walked in order with a running lower bound;
// one below priority 1 is passed over without moving the bound; any other covers
// [low, low + priority], both ends included, so a value on a shared boundary goes to the
// earlier record and the first eligible record covers one value more than its priority.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace orbel {

namespace house {

// The sum of the priorities, clamped to the 32-bit range the roll is drawn from.
std::int32_t priorityTotal(std::span<const std::int32_t> priorities);

// The index of the chosen record, or nothing when no range holds the roll.
std::optional<std::size_t> chooseWeighted(std::span<const std::int32_t> priorities, std::int64_t roll);

}  // namespace house

}  // namespace orbel
