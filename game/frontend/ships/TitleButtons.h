#pragma once
// The title screen's button panel (tag "buttons"): start a game, switch to ship selection.
// Its buttons call these handlers on the panel they belong to.
#include "engine/scene/Component.h"
#include "engine/scene/ObjectRef.h"

namespace game {

class TitleButtons : public engine::ComponentOf<TitleButtons> {
public:
    engine::ObjectRef cameraObject;  // "Main Camera"

    void start() override;

    // Start button: a new game on the controller of "MasterMind"; the panel and the title go.
    void startGame();
    // Ship-select button: the view switcher on "Main Camera" changes view.
    void showShipSelect();
    // The handler's panel for a button somewhere below it, or null.
    static TitleButtons* of(engine::Object& button);
};

}  // namespace game
