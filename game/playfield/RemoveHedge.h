#pragma once
// One hedge (tag "Wall"): counts hits, shows the scheme's hit tint after the first and
// goes after the second, follows the colour scheme, is restored while the player's hit is
// handled and removes itself when a new game starts.
#include "engine/scene/Component.h"
#include "engine/Math.h"
#include "engine/scene/ObjectRef.h"

namespace engine {
struct Sprite;
class SpriteRenderer;
}  // namespace engine

namespace game {

class RemoveHedge : public engine::ComponentOf<RemoveHedge> {
public:
    int hitCount = 0;
    engine::Color hitColour{1, 0, 0, 1};
    engine::ObjectRef controllerObject;  // "MasterMind"
    const engine::Sprite* head0 = nullptr;
    const engine::Sprite* head1 = nullptr;
    const engine::Sprite* head2 = nullptr;
    const engine::Sprite* head3 = nullptr;

    void start() override;
    void update() override;

    // Adds `hits` hits: 1 for a shot, 2 for a RoboNuke head.
    void killMe(int hits);
    // Back to the authored look with no hits counted.
    void restoreLook();

    // Hit tint of each scheme slot.
    static engine::Color schemeTint(int slot);

private:
    void showScheme();

    engine::SpriteRenderer* renderer_ = nullptr;  // own, found when created
};

}  // namespace game
