/*
 * Copies the controller's score to the two score boxes and raises the best score with it. A new
 * best is recorded at once, but flushing waits until no ship is in the scene, with unflushed_
 * carrying that debt between frames.
 */
#include "game/hud/ScoreDisplay.h"

#include <string>

#include "engine/Engine.h"
#include "engine/ui/Text.h"
#include "game/playfield/GamePrefs.h"
#include "game/playfield/SceneVocabulary.h"
#include "game/playfield/GameController.h"

namespace game {

void ScoreDisplay::start() {
    auto refOf = [this](std::string_view name) {
        engine::Object* o = scene().find(name);
        return o != nullptr ? o->ref() : engine::ObjectRef();
    };
    controllerObject = refOf(names::MasterMind);
    scoreBox = refOf(names::PlayerScore);
    highScoreBox = refOf(names::PlayerHScore);
    BestScore best(prefs());
    // Must come before value is read, so that a missing best score has its zero by then.
    unflushed_ = best.storeZeroWhenMissing();
    highScore = best.value();
}

void ScoreDisplay::update() {
    const GameController* gc = controllerObject.get<GameController>();
    if (gc == nullptr) return;
    score = gc->score;
    show(scoreBox, score, shownScore_);
    if (highScore < score) {
        BestScore(prefs()).record(score);
        highScore = score;
        unflushed_ = true;
    }
    show(highScoreBox, highScore, shownHighScore_);
    // Written to storage between lives and after the game, never mid-play.
    if (unflushed_ && scene().find(names::ShipClone) == nullptr) {
        // A failed flush leaves the flag set, so the next update without a ship tries again.
        if (prefs().flush()) unflushed_ = false;
    }
}

void ScoreDisplay::show(const engine::ObjectRef& box, int value, int& shown) {
    auto* text = box.get<ui::Text>();
    // shown changes only after a real write, so a box without text does not count as up to date.
    if (text == nullptr || value == shown) return;
    text->text = std::to_string(value);
    shown = value;
}

}  // namespace game
