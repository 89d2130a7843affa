/*
 * Counts hits through killMe and lets update turn the count into a tint or removal. Sprite and
 * tint both come from the controller's scheme, looked up anew each time; without a controller
 * scheme 0 is used.
 */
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
    // colourScheme wraps the index into 0..3, so any int is a valid slot.
    return tints[static_cast<std::size_t>(colourScheme(slot))];
}

void RemoveHedge::start() {
    controllerObject = engine::ObjectRef(scene().find(names::MasterMind));
    renderer_ = object().get<engine::SpriteRenderer>();
}

void RemoveHedge::update() {
    const GameController* gc = controllerObject.get<GameController>();
    if (gc != nullptr && gc->newGame) scene().remove(object());
    // Comes before the count is tested, so a hedge restored in this frame is neither tinted nor
    // removed for earlier hits.
    if (gc != nullptr && gc->nextLevelorHit) restoreLook();
    if (hitCount == 2) {
        scene().remove(object());
    } else if (hitCount == 1 && renderer_ != nullptr) {
        renderer_->color = hitColour;
    }
    showScheme();
}

void RemoveHedge::killMe(int hits) {
    if (hitCount >= 2) scene().remove(object());
    hitCount += hits;
    showScheme();
}

void RemoveHedge::restoreLook() {
    if (renderer_ != nullptr) renderer_->color = white;
    hitColour = white;
    hitCount = 0;
}

void RemoveHedge::showScheme() {
    const GameController* gc = controllerObject.get<GameController>();
    // Scheme 2 gives slot 1, so head1 and magenta. This also replaces the white that restoreLook
    // left in hitColour.
    const int slot = schemeSlot(gc != nullptr ? gc->scheme() : 0);
    const std::array<const engine::Sprite*, 4> sprites{head0, head1, head2, head3};
    if (renderer_ != nullptr) renderer_->sprite = sprites[static_cast<std::size_t>(slot)];
    hitColour = schemeTint(slot);
}

}  // namespace game
