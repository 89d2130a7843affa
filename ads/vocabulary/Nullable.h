#pragma once
// Member types of the cached records. The cache files can hold "nothing" for any text or
// byte array, and the framework does store nothing (a failed image download), so both are
// optional: nullopt is nothing, and an empty value is an empty text or array.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace orbel {

using NullableText = std::optional<std::string>;
using NullableBytes = std::optional<std::vector<std::uint8_t>>;

}  // namespace orbel
