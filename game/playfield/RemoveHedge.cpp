#include "game/playfield/RemoveHedge.h"

#include <array>

#include "engine/scene/Scene.h"
#include "engine/render/SpriteRenderer.h"
#include "game/playfield/SceneVocabulary.h"
#include "game/playfield/GameController.h"

namespace game {
namespace {

constexpr engine::Color white{1, 1, 1, 1};

}  // namespace

engine::Color RemoveHedge::schemeTint(int slot) {
    // Slot 0 (scheme 1) red, 1 magenta, 2 blue, 3 (scheme 0) green.
    constexpr std::array<engine::Color, 4> tints{{{1, 0, 0, 1}, {1, 0, 1, 1}, {0, 0, 1, 1}, {0, 1, 0, 1}}};
    return tints[static_cast<std::size_t>(colourScheme(slot))];
}

void RemoveHedge::start() {
    gameControl = engine::ObjectRef(scene().find(names::MasterMind));
    renderer_ = object().get<engine::SpriteRenderer>();
}

void RemoveHedge::update() {
    const GameController* gc = gameControl.get<GameController>();
    if (gc != nullptr && gc->newGame) scene().remove(object());
    if (gc != nullptr && gc->nextLevelorHit) levelComp();
    if (hitCnt == 2) {
        scene().remove(object());
    } else if (hitCnt == 1 && renderer_ != nullptr) {
        renderer_->color = hitCol;
    }
    showScheme();
}

void RemoveHedge::killMe(int AMM) {
    if (hitCnt >= 2) scene().remove(object());
    hitCnt += AMM;
    showScheme();
}

void RemoveHedge::levelComp() {
    if (renderer_ != nullptr) renderer_->color = white;
    hitCol = white;
    hitCnt = 0;
}

void RemoveHedge::showScheme() {
    const GameController* gc = gameControl.get<GameController>();
    const int slot = schemeSlot(gc != nullptr ? gc->getLevel() : 0);
    const std::array<const engine::Sprite*, 4> sprites{head0, head1, head2, head3};
    if (renderer_ != nullptr) renderer_->sprite = sprites[static_cast<std::size_t>(slot)];
    hitCol = schemeTint(slot);
}

}  // namespace game
