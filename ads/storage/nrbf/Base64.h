#pragma once
// Standard base64 (RFC 4648, with padding) for byte arrays in orbel-cache's JSON.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace orbel {

namespace nrbf {

std::string base64Encode(std::span<const std::uint8_t> bytes);
// Nothing when `text` is not canonical padded base64.
std::optional<std::vector<std::uint8_t>> base64Decode(std::string_view text);

}  // namespace nrbf

}  // namespace orbel
