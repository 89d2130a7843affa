#pragma once
// On the title graphic: once a game has ended, the title reads "GAME OVER" with that game's
// final score. The title is spawned afresh by the title loop after every game and leaves
// with the start button, so the caption lasts exactly until the next start. On the first
// title of a view (no game played yet) both texts stay empty.
#include <string>

#include "engine/scene/Component.h"

namespace game {

class GameOverCaption : public engine::ComponentOf<GameOverCaption> {
public:
    std::string headlineName = "GameOverText";  // child with a TextRenderer
    std::string scoreName = "GameOverScore";    // child with a TextRenderer

    void start() override;
};

}  // namespace game
