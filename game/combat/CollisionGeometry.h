#pragma once
// Rectangles of the hand-made contact test: objects are boxes centred on their position,
// half the drawn sprite's size (times the local scale) wide and high.
#include <optional>

#include "engine/Math.h"

namespace engine {
class Object;
}

namespace game {

struct Rect {
    float left = 0;
    float right = 0;
    float bottom = 0;
    float top = 0;

    static Rect around(engine::Vec2 centre, engine::Vec2 halfSize) {
        return {centre.x - halfSize.x, centre.x + halfSize.x, centre.y - halfSize.y, centre.y + halfSize.y};
    }
    // Moves every side inward; a margin larger than the half-size leaves an empty box.
    Rect shrunk(float marginX, float marginY) const {
        return {left + marginX, right - marginX, bottom + marginY, top - marginY};
    }
    bool contains(float px, float py) const { return left <= px && px <= right && bottom <= py && py <= top; }
    // Plain overlap, edges included: true whenever the corner rule below can hold.
    bool overlaps(const Rect& other) const {
        return left <= other.right && other.left <= right && bottom <= other.top && other.bottom <= top;
    }
};

// The contact rule: `other`'s top-left or bottom-right corner lies in `own`, or `own`'s
// bottom-left or top-right corner lies in `other`. Two boxes crossing like a plus sign,
// with no corner of either inside the other, do not touch.
inline bool cornersOverlap(const Rect& own, const Rect& other) {
    return own.contains(other.left, other.top) || own.contains(other.right, other.bottom) ||
           other.contains(own.left, own.bottom) || other.contains(own.right, own.top);
}

// The contact test of a mover (own) against another object: when either is the ship, the
// ship's rectangle is shrunk by the mover's margin (the own one when the ship moves).
inline bool contact(engine::Vec2 ownPos, engine::Vec2 ownHalf, bool ownIsShip, engine::Vec2 otherPos,
                    engine::Vec2 otherHalf, bool otherIsShip, engine::Vec2 margin) {
    Rect own = Rect::around(ownPos, ownHalf);
    Rect other = Rect::around(otherPos, otherHalf);
    if (ownIsShip) {
        own = own.shrunk(margin.x, margin.y);
    } else if (otherIsShip) {
        other = other.shrunk(margin.x, margin.y);
    }
    return cornersOverlap(own, other);
}

// The earliest fraction t of `travel` (0..1) at which `own`, moved by t · travel, touches
// `other` by the corner rule; empty when it does not along the whole way. Each corner test
// is a pair of bounds on a coordinate that moves linearly, so the answer is exact.
std::optional<float> firstContactAlong(const Rect& own, engine::Vec2 travel, const Rect& other);

// True when `ME` lies within 0.05 of `TARGET`: the same-row test of crawler heads.
inline bool MargineOfError(float ME, float TARGET) { return TARGET - 0.05f <= ME && ME <= TARGET + 0.05f; }

// Half-size of an object: its sprite's unscaled size in world units, halved, times its
// local scale. Zero without a sprite.
engine::Vec2 halfSizeOf(const engine::Object& object);

}  // namespace game
