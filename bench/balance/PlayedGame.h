#pragma once
// One game of the real game scene, played headless by a policy at a fixed frame rate from
// a fixed seed: the title's start button is pressed, the bot plays through touches, and
// the game is over at the third hit (the continue offer is never taken) or at the cap.
#include <cstdint>

#include "bench/balance/Policy.h"

namespace balance {

struct GameResult {
    double seconds = 0;  // scene time from the start to the third hit, or the cap
    bool capped = false;
    int waves = 0;       // the wave counter when the game ended
    int score = 0;
};

struct GameSetup {
    Policy policy;
    std::uint64_t seed = 1;
    double fps = 60;
    double capSeconds = 1800;
};

GameResult playGame(const GameSetup& setup);

}  // namespace balance
