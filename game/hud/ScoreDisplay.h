#pragma once
// Keeps the score and high-score texts ("PlayerScore", "PlayerHScore") current and records
// a new best through BestScore (0 when none is stored), flushing the store whenever no ship
// is in play.
#include "engine/scene/Component.h"
#include "engine/scene/ObjectRef.h"

namespace game {

class ScoreDisplay : public engine::ComponentOf<ScoreDisplay> {
public:
    engine::ObjectRef controllerObject;  // "MasterMind"
    engine::ObjectRef scoreBox;          // object of the score text
    engine::ObjectRef highScoreBox;      // object of the high-score text
    int score = 0;
    int highScore = 0;  // the best shown: read once at start, then raised by every beaten score

    void start() override;
    void update() override;

private:
    void show(const engine::ObjectRef& box, int value, int& shown);
    int shownScore_ = -1;
    int shownHighScore_ = -1;
    bool unflushed_ = false;  // the best changed since the last flush
};

}  // namespace game
