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
    offset = time().time();
    masterMind = engine::ObjectRef(scene().find(names::MasterMind));
    masterMindII = engine::ObjectRef(scene().find(names::MainCamera));
    Timmer = engine::ObjectRef(scene().findWithTag(tags::Timmer));
    Score = engine::ObjectRef(scene().findWithTag(tags::ShowScore));
    HighScore = engine::ObjectRef(scene().findWithTag(tags::ShowHighScore));
    if (AdGlue* g = glue()) g->showBanner();
    const GameController* gc = controller();
    setText(Score, std::to_string(gc != nullptr ? gc->score : 0));
    setText(HighScore, std::to_string(BestScore(prefs()).value()));
    showCountdown(static_cast<int>(offerSeconds));
}

void Continue::update() {
    // A panel removed earlier in this frame (a button handler) has already done its part.
    if (object().removed()) return;
    if (continuing == 0) GameTime = time().time() - offset;
    if (GameTime >= offerSeconds) {
        setText(Timmer, "0");
        weAreNot();
        return;
    }
    if (continuing == 0) showCountdown(static_cast<int>(offerSeconds) - static_cast<int>(GameTime));
    if (continuing == 1) {
        if (!readyToPlay()) {
            continuing = 2;
            return;
        }
        // Over before this panel saw it start: nothing more will come to wait for.
        grant();
    } else if (continuing == 2 && readyToPlay()) {
        grant();
    }
}

void Continue::weAre() {
    if (object().removed() || continuing != 0) return;
    DisableButtons();
    AdGlue* g = glue();
    if (g == nullptr) {
        platform::Log::info("game", "Continue: no ad glue on \"Main Camera\"; the continue is granted without an ad");
        grant();
        return;
    }
    g->IntContinue();
    continuing = 1;
}

void Continue::weAreNot() {
    if (object().removed()) return;
    if (AdGlue* g = glue()) g->Interstitial();
    if (GameController* gc = controller()) gc->GameOv();
    scene().remove(object());
}

void Continue::DisableButtons() {
    if (engine::Object* coin = ui::findDescendant(object(), names::Coin)) {
        if (auto* button = coin->get<ui::Button>()) button->interactable = false;
    }
}

GameController* Continue::controller() const { return masterMind.get<GameController>(); }

AdGlue* Continue::glue() const { return masterMindII.get<AdGlue>(); }

bool Continue::readyToPlay() const {
    const AdGlue* g = glue();
    return g == nullptr || g->GameReady();
}

void Continue::grant() {
    if (GameController* gc = controller()) gc->conitune();
    scene().remove(object());
}

void Continue::showCountdown(int seconds) {
    if (seconds == shownSeconds_) return;
    shownSeconds_ = seconds;
    setText(Timmer, std::to_string(seconds));
}

void Continue::setText(const engine::ObjectRef& textObject, const std::string& text) {
    if (auto* t = textObject.get<ui::Text>()) t->text = text;
}

}  // namespace game
