#pragma once
// The rules of the playfield that depend on numbers only: what a wave brings, where the
// RoboNuke goes, and which row a crawler head drops to.
#include <span>
#include <vector>

#include "engine/Math.h"

namespace game {

// The extra pieces of wave `x`: whether a RoboNuke comes, and where the extra heads enter.
struct WavePieces {
    bool roboNuke = false;
    std::span<const engine::Vec2> extraHeads;
};
WavePieces wavePieces(int x);

// Hedges count towards a column when they lie strictly within this distance of its x.
inline constexpr float roboNukeColumnReach = 0.5f;
// Only columns whose x lies within [-roboNukeColumnLimit, roboNukeColumnLimit] are chosen.
inline constexpr float roboNukeColumnLimit = 10.5f;

// The x of the densest hedge column (ties go to the larger x); 0 with no hedge in range.
float roboNukeColumn(std::vector<float> hedgeXs);

// How many of a RoboNuke's first children wave `x` removes: children - x when that
// leaves x of them (1 <= children - x < x), otherwise none.
int roboNukeTrim(int children, int x);

// Target row of a head's drop from height y: the next row down, or up in the bottom zone.
float dropTarget(float y, bool bottom);

}  // namespace game
