#pragma once
// Where things stand in a JSON text, for errors that say where (line and column) and what.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace app {

// The byte offsets at which the elements of the text's top-level array start (none when
// the text is no array). The text is expected to be JSON already.
std::vector<std::size_t> arrayElementOffsets(std::string_view text);

// "line L, column C" of the byte at `offset` (both from 1).
std::string textPlace(std::string_view text, std::size_t offset);

}  // namespace app
