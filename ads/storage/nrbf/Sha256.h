#pragma once
// SHA-256 of a byte block, as lowercase hex; orbel-cache prints it for byte arrays.
#include <cstdint>
#include <span>
#include <string>

namespace orbel {

namespace nrbf {

std::string sha256Hex(std::span<const std::uint8_t> bytes);

}  // namespace nrbf

}  // namespace orbel
