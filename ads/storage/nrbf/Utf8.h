#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace orbel {

namespace nrbf {

// True when `bytes` is well-formed UTF-8: no overlong forms, no surrogates, nothing above
// U+10FFFF, no truncated sequence.
bool isValidUtf8(std::span<const std::uint8_t> bytes);

// Length of the UTF-8 sequence that starts with `lead` (1 to 4), or 0 for a byte that
// cannot start one.
std::size_t utf8SequenceLength(std::uint8_t lead);

// `text` with every byte that does not belong to a well-formed UTF-8 sequence replaced by
// U+FFFD, as a text decoder would have read it. Valid UTF-8 comes back unchanged.
std::string toValidUtf8(std::string_view text);

}  // namespace nrbf

}  // namespace orbel
