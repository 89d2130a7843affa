#include "game/combat/CollisionGeometry.h"

#include <algorithm>

namespace game {
namespace {

// The fractions t of [0, 1] with low ≤ t · d ≤ high, as [first, last]; first > last when none.
struct Span {
    float first = 0;
    float last = 1;
};

Span within(float low, float high, float d) {
    if (d == 0) return low <= 0 && 0 <= high ? Span{} : Span{1, 0};
    float a = low / d;
    float b = high / d;
    if (d < 0) std::swap(a, b);
    return {std::max(a, 0.0f), std::min(b, 1.0f)};
}

// When a point fixed against `own`'s movement (offsets in x and y from the moving side)
// lies in the fixed box: both coordinates at once.
std::optional<float> firstOf(Span x, Span y) {
    const float first = std::max(x.first, y.first);
    const float last = std::min(x.last, y.last);
    if (first > last) return std::nullopt;
    return first;
}

// `corner` of the fixed box inside `own` moved by t · travel.
std::optional<float> fixedCornerInside(engine::Vec2 corner, const Rect& own, engine::Vec2 travel) {
    return firstOf(within(corner.x - own.right, corner.x - own.left, travel.x),
                   within(corner.y - own.top, corner.y - own.bottom, travel.y));
}

// `own`'s `corner`, moved by t · travel, inside the fixed box.
std::optional<float> movingCornerInside(engine::Vec2 corner, engine::Vec2 travel, const Rect& other) {
    return firstOf(within(other.left - corner.x, other.right - corner.x, travel.x),
                   within(other.bottom - corner.y, other.top - corner.y, travel.y));
}

}  // namespace

std::optional<float> firstContactAlong(const Rect& own, engine::Vec2 travel, const Rect& other) {
    const std::optional<float> candidates[] = {
        fixedCornerInside({other.left, other.top}, own, travel),
        fixedCornerInside({other.right, other.bottom}, own, travel),
        movingCornerInside({own.left, own.bottom}, travel, other),
        movingCornerInside({own.right, own.top}, travel, other),
    };
    std::optional<float> earliest;
    for (const std::optional<float>& t : candidates) {
        if (t && (!earliest || *t < *earliest)) earliest = t;
    }
    // Division can round a touch at the very end of the way out; the end position is the
    // plain test's, and what that test finds is found here too.
    if (!earliest) {
        const Rect end{own.left + travel.x, own.right + travel.x, own.bottom + travel.y, own.top + travel.y};
        if (cornersOverlap(end, other)) earliest = 1.0f;
    }
    return earliest;
}

}  // namespace game
