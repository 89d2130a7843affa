#pragma once
// On the HUD: brings the lives display back for each new game. The display removes itself
// at the third hit, and nothing else would bring it back for the next game in the same
// view; a fresh copy is made under the HUD whenever a game is at hit 0 without one. The
// icons show the ship the player flies.
#include <array>
#include <memory>

#include "engine/scene/Component.h"
#include "engine/scene/ObjectRef.h"
#include "game/playfield/SceneVocabulary.h"

namespace ui {
class Texture;
}

namespace game {

class LivesDisplayKeeper : public engine::ComponentOf<LivesDisplayKeeper> {
public:
    const engine::Object* livesDisplay = nullptr;  // template, tag "lives", icons "Life1", "Life2"

    void start() override;
    void update() override;

private:
    void showShip(engine::Object& display, int ship);
    engine::ObjectRef controllerObject;
    int shownShip_ = -1;
    std::array<std::shared_ptr<ui::Texture>, shipCount> shipTextures_{};
};

}  // namespace game
