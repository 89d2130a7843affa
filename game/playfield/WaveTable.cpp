/*
 * Works out what a wave brings, which column a RoboNuke takes and which row a head drops to. The
 * functions keep no state and touch no scene, so equal inputs give equal results.
 */
#include "game/playfield/WaveTable.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace game {
namespace {

// Entry points of the extra heads; wave x takes the first few.
constexpr std::array<engine::Vec2, 4> extraHeadSpots{{{-3, 21.5f}, {-6, 21.5f}, {-3, 22.5f}, {0, 22.5f}}};

std::size_t extraHeadCount(int x) {
    if (x <= 1) return 0;
    if (x <= 3) return 1;
    if (x <= 5) return 2;
    if (x <= 7) return 3;
    return 4;
}

}  // namespace

WavePieces wavePieces(int x) {
    WavePieces pieces;
    pieces.roboNuke = x >= 3;
    // The span views the constant table, so it stays valid after return; a count above 4 would run
    // past its end.
    pieces.extraHeads = std::span<const engine::Vec2>(extraHeadSpots.data(), extraHeadCount(x));
    return pieces;
}

float roboNukeColumn(std::vector<float> hedgeXs) {
    std::sort(hedgeXs.begin(), hedgeXs.end());
    float chosen = 0;
    int best = 0;
    // Sorted, so the hedges within reach of xs[i] form a window that only moves right.
    std::size_t low = 0;
    std::size_t high = 0;
    for (std::size_t i = 0; i < hedgeXs.size(); ++i) {
        float x = hedgeXs[i];
        while (hedgeXs[low] <= x - roboNukeColumnReach) ++low;
        while (high < hedgeXs.size() && hedgeXs[high] < x + roboNukeColumnReach) ++high;
        int count = static_cast<int>(high - low);
        if (x < -roboNukeColumnLimit || x > roboNukeColumnLimit) continue;
        // With hedges at 1, 1, 4 and 4 both columns count 2, and >= on sorted input lets 4 win.
        if (count >= best) {
            best = count;
            chosen = x;
        }
    }
    return chosen;
}

int roboNukeTrim(int children, int x) {
    // With x = 3, 5 children give 2, while 6 give 3 and so trim none.
    int n = children - x;
    return (n >= 1 && n < x) ? n : 0;
}

float dropTarget(float y, bool bottom) {
    float b = bottom ? 10 * y + 10 : 10 * y - 10;
    float c = std::trunc(b);
    float target;
    if (std::fmod(c, 10.0f) == 5.0f) {
        target = c / 10;
    } else {
        // From y = 0.5 downwards c is -5, whose fmod is -5, not 5; d becomes 0 and the last step
        // gives -0.5.
        float d = std::trunc(c / 10);
        target = d >= 1 ? d - 0.5f : d;
    }
    if (std::fmod(2 * target, 2.0f) == 0.0f) target -= 0.5f;
    return target;
}

}  // namespace game
