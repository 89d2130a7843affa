#include "game/hud/ScoreDisplay.h"

#include <string>

#include "engine/Engine.h"
#include "engine/ui/Text.h"
#include "game/playfield/GamePrefs.h"
#include "game/playfield/SceneVocabulary.h"
#include "game/playfield/GameController.h"

namespace game {
namespace {

// A stored value that is not a non-negative int reads as 0, like an absent one.
int storedBest(const engine::Preferences& prefs) { return storedHighScore(prefs).value_or(0); }

}  // namespace

void ScoreDisplay::start() {
    auto refOf = [this](std::string_view name) {
        engine::Object* o = scene().find(name);
        return o != nullptr ? o->ref() : engine::ObjectRef();
    };
    mM = refOf(names::MasterMind);
    scoreBox = refOf(names::PlayerScore);
    hScoreBox = refOf(names::PlayerHScore);
    if (!prefs().hasKey(prefkeys::HighScore)) {
        prefs().setInt(prefkeys::HighScore, 0);
        unflushed_ = true;
    }
    highScore = storedBest(prefs());
}

void ScoreDisplay::update() {
    const GameController* gc = mM.get<GameController>();
    if (gc == nullptr) return;
    if (prefs().hasKey(prefkeys::HighScore)) highScore = storedBest(prefs());
    myScore = gc->score;
    show(scoreBox, myScore, shownScore_);
    if (highScore < myScore) {
        show(hScoreBox, myScore, shownHighScore_);
        prefs().setInt(prefkeys::HighScore, myScore);
        unflushed_ = true;
    } else {
        highScore = storedBest(prefs());
        show(hScoreBox, highScore, shownHighScore_);
    }
    // Written to storage between lives and after the game, never mid-play.
    if (unflushed_ && scene().find(names::ShipClone) == nullptr) {
        if (prefs().flush()) unflushed_ = false;
    }
}

void ScoreDisplay::show(const engine::ObjectRef& box, int value, int& shown) {
    auto* text = box.get<ui::Text>();
    if (text == nullptr || value == shown) return;
    text->text = std::to_string(value);
    shown = value;
}

}  // namespace game
