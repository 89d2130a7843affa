#pragma once
// Keeps the score and high-score texts ("PlayerScore", "PlayerHScore") current and records
// a new best in the preference "HighScore" (0 when absent), flushing the store whenever no
// ship is in play.
#include "engine/scene/Component.h"
#include "engine/scene/ObjectRef.h"

namespace game {

class ScoreDisplay : public engine::ComponentOf<ScoreDisplay> {
public:
    engine::ObjectRef mM;         // "MasterMind"
    engine::ObjectRef scoreBox;   // object of the score text
    engine::ObjectRef hScoreBox;  // object of the high-score text
    int myScore = 0;
    int highScore = 0;

    void start() override;
    void update() override;

private:
    void show(const engine::ObjectRef& box, int value, int& shown);
    int shownScore_ = -1;
    int shownHighScore_ = -1;
    bool unflushed_ = false;  // "HighScore" changed since the last flush
};

}  // namespace game
