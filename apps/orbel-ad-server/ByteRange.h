#pragma once
// The Range header of a GET, as the image route serves it: one byte range at most.
#include <cstddef>
#include <optional>
#include <string>

namespace adserver {

struct ByteRange {
    std::size_t first = 0;
    std::size_t last = 0;  // inclusive
};

struct RangeRequest {
    enum class Kind { Whole, One, Several, Unsatisfiable };
    Kind kind = Kind::Whole;
    ByteRange range;         // for One
    std::size_t count = 0;   // ranges listed, for Several
};

// What `header` asks of a body of `size` bytes; an empty or unreadable header asks for the
// whole body, as the standard has it.
RangeRequest parseRange(const std::string& header, std::size_t size);

}  // namespace adserver
