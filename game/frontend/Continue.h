#pragma once
// The continue panel, spawned by the controller one second after the third hit. It shows
// the score, the high score and a countdown from 15. Accept (the "Coin" button) asks the ad
// glue for the continue's interstitial and, once the glue reports it over (readyToPlay),
// resumes the same wave with one life. Decline, or the countdown running out, asks for an
// interstitial and ends the game.
//
// Without an ad glue on "Main Camera" an accepted continue is granted at once. A glue that
// reports readyToPlay true again before the panel has seen it false (an interstitial that
// could not be served at once, or a glue without ads) grants it on the next frame.
#include <string>

#include "engine/scene/Component.h"
#include "engine/scene/ObjectRef.h"

namespace game {

class AdGlue;
class GameController;

class Continue : public engine::ComponentOf<Continue> {
public:
    static constexpr float offerSeconds = 15;

    float openSeconds = 0;               // seconds the offer has been open; frozen once accepted
    float openedAt = 0;                  // game clock when the panel was created
    engine::ObjectRef countdownText;     // countdown text: first object tagged "timmer"
    engine::ObjectRef scoreText;         // first object tagged "showS"
    engine::ObjectRef highScoreText;     // first object tagged "showHS"
    engine::ObjectRef controllerObject;  // "MasterMind" (the controller)
    engine::ObjectRef cameraObject;      // "Main Camera" (the ad glue)
    int continuing = 0;                  // 0 offer open, 1 ad requested, 2 ad showing

    void start() override;
    void update() override;

    // Accept, bound to the "Coin" button. Only the first press counts.
    void accept();
    // Decline, bound to the decline button; also runs when the countdown ends.
    void decline();
    // Makes the "Coin" button non-interactable.
    void disableAccept();

private:
    GameController* controller() const;
    AdGlue* glue() const;
    bool readyToPlay() const;
    void grant();
    void showCountdown(int seconds);
    static void setText(const engine::ObjectRef& textObject, const std::string& text);

    int shownSeconds_ = -1;
};

}  // namespace game
