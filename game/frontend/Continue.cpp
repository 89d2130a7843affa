/*
 * Runs the offer to continue as a small state machine held in continuing. While it is 0 the
 * countdown runs; accept moves it to 1, and update then watches the ad glue until the interstitial
 * is over. The panel ends in grant or decline, each of which tells the controller and then removes
 * the panel. Handlers can run in the same frame as update, so the entry points check removed()
 * first.
 */
#include "game/frontend/Continue.h"

#include "engine/time/Clock.h"
#include "engine/scene/Object.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/playfield/AdGlue.h"
#include "game/playfield/GamePrefs.h"
#include "game/playfield/SceneVocabulary.h"
#include "game/playfield/GameController.h"
#include "platform/Log.h"

namespace game {

void Continue::start() {
    openedAt = time().time();
    controllerObject = engine::ObjectRef(scene().find(names::MasterMind));
    cameraObject = engine::ObjectRef(scene().find(names::MainCamera));
    countdownText = engine::ObjectRef(scene().findWithTag(tags::Countdown));
    scoreText = engine::ObjectRef(scene().findWithTag(tags::ShowScore));
    highScoreText = engine::ObjectRef(scene().findWithTag(tags::ShowHighScore));
    if (AdGlue* g = glue()) g->showBanner();
    const GameController* gc = controller();
    setText(scoreText, std::to_string(gc != nullptr ? gc->score : 0));
    setText(highScoreText, std::to_string(BestScore(prefs()).value()));
    showCountdown(static_cast<int>(offerSeconds));
}

void Continue::update() {
    // A panel removed earlier in this frame (a button handler) has already done its part.
    if (object().removed()) return;
    // Time stops counting once the offer is accepted, so the countdown cannot decline it while an
    // ad is pending.
    if (continuing == 0) openSeconds = time().time() - openedAt;
    if (openSeconds >= offerSeconds) {
        setText(countdownText, "0");
        decline();
        return;
    }
    // Elapsed time is cut to whole seconds before subtracting: at 3.7 s the text shows 15 − 3 =
    // 12, and at 14.9 s it still shows 1.
    if (continuing == 0) showCountdown(static_cast<int>(offerSeconds) - static_cast<int>(openSeconds));
    if (continuing == 1) {
        if (!readyToPlay()) {
            // The glue has now been seen busy, so the next time it is ready means the interstitial
            // has ended.
            continuing = 2;
            return;
        }
        // Over before this panel saw it start: nothing more will come to wait for.
        grant();
    } else if (continuing == 2 && readyToPlay()) {
        grant();
    }
}

void Continue::accept() {
    if (object().removed() || continuing != 0) return;
    disableAccept();
    AdGlue* g = glue();
    if (g == nullptr) {
        platform::Log::info("game", "Continue: no ad glue on \"Main Camera\"; the continue is granted without an ad");
        grant();
        return;
    }
    g->showContinueInterstitial();
    continuing = 1;
}

void Continue::decline() {
    if (object().removed()) return;
    if (AdGlue* g = glue()) g->showInterstitial();
    if (GameController* gc = controller()) gc->endGame();
    scene().remove(object());
}

void Continue::disableAccept() {
    if (engine::Object* coin = ui::findDescendant(object(), names::Coin)) {
        if (auto* button = coin->get<ui::Button>()) button->interactable = false;
    }
}

GameController* Continue::controller() const { return controllerObject.get<GameController>(); }

AdGlue* Continue::glue() const { return cameraObject.get<AdGlue>(); }

bool Continue::readyToPlay() const {
    const AdGlue* g = glue();
    // A glue that disappears during the wait counts as ready, so the panel cannot wait forever.
    return g == nullptr || g->isReadyToPlay();
}

void Continue::grant() {
    if (GameController* gc = controller()) gc->continueGame();
    scene().remove(object());
}

void Continue::showCountdown(int seconds) {
    // Writes the text only when the number changes; shownSeconds_ starts at −1, which no countdown
    // value equals, so the first call gets through.
    if (seconds == shownSeconds_) return;
    shownSeconds_ = seconds;
    setText(countdownText, std::to_string(seconds));
}

void Continue::setText(const engine::ObjectRef& textObject, const std::string& text) {
    if (auto* t = textObject.get<ui::Text>()) t->text = text;
}

}  // namespace game
