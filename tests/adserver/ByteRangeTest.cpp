// The Range header as the image route reads it.
#include <gtest/gtest.h>

#include "apps/orbel-ad-server/ByteRange.h"

namespace adserver {
namespace {

TEST(ByteRangeTest, RangesOfATenByteBody) {
    using Kind = RangeRequest::Kind;
    const struct {
        const char* header;
        Kind kind;
        std::size_t first;
        std::size_t last;
    } cases[] = {
        {"", Kind::Whole, 0, 0},
        {"items=0-3", Kind::Whole, 0, 0},      // another unit: ignored
        {"bytes=0-3", Kind::One, 0, 3},
        {"bytes=4-", Kind::One, 4, 9},
        {"bytes=5-99", Kind::One, 5, 9},       // cut to the body
        {"bytes=-3", Kind::One, 7, 9},         // the last three
        {"bytes=-30", Kind::One, 0, 9},
        {"bytes=10-", Kind::Unsatisfiable, 0, 0},
        {"bytes=-0", Kind::Unsatisfiable, 0, 0},
        {"bytes=5-2", Kind::Whole, 0, 0},      // unreadable: the whole body
        {"bytes=x-2", Kind::Whole, 0, 0},
        {"bytes=0-1,4-5", Kind::Several, 0, 0},
    };
    for (const auto& c : cases) {
        const RangeRequest request = parseRange(c.header, 10);
        EXPECT_EQ(request.kind, c.kind) << c.header;
        if (c.kind == Kind::One) {
            EXPECT_EQ(request.range.first, c.first) << c.header;
            EXPECT_EQ(request.range.last, c.last) << c.header;
        }
    }
}

}  // namespace
}  // namespace adserver
