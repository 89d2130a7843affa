/*
 * Slides the lives message across the screen as a small state machine stepped by update. start
 * fixes the text and the speed once, while the target points are taken from the current screen
 * size each frame, and moveTo keeps position_ and the element in step.
 */
#include "game/hud/FlashingText.h"

#include <string>

#include "engine/Engine.h"
#include "engine/ui/Element.h"
#include "engine/ui/Text.h"
#include "game/playfield/SceneVocabulary.h"
#include "game/playfield/GameController.h"

namespace game {

void FlashingText::start() {
    const engine::ScreenInfo& screen = input().screen();
    // On a screen 1080 pixels wide this is 1620 pixels per second, so the 1240 pixels from x =
    // 1780 to the middle take about 0.77 seconds.
    speed = static_cast<float>(screen.width) * 1.5f;
    engine::Object* master = scene().find(names::MasterMind);
    const GameController* gc = master != nullptr ? master->get<GameController>() : nullptr;
    lives = gc != nullptr ? gc->hit : 0;
    moveTo({static_cast<float>(screen.width) + offscreen, static_cast<float>(screen.height / 2), position_.z});
    if (auto* text = object().get<ui::Text>()) {
        // One hit gives "2 Lives left", two hits "1 Life left"; without a controller lives is 0
        // and the text says 3.
        int left = 3 - lives;
        text->text = std::to_string(left) + (left > 1 ? " Lives left" : " Life left");
    }
}

void FlashingText::update() {
    const engine::ScreenInfo& screen = input().screen();
    const float step = speed * time().deltaTime();
    const float midY = static_cast<float>(screen.height / 2);
    if (mode == 0) {
        engine::Vec3 target{static_cast<float>(screen.width / 2), midY, position_.z};
        moveTo(engine::moveTowards(position_, target, step));
        // Compares squared distance, so arrival means within 0.00001 pixel of the target.
        if ((position_ - target).sqrMagnitude() < 1e-10f) mode = 1;
    } else if (mode == 1) {
        elapsed += time().deltaTime();
        if (elapsed > delay) mode = 2;
    } else if (mode == 2) {
        engine::Vec3 target{-offscreen, midY, position_.z};
        moveTo(engine::moveTowards(position_, target, step));
        if ((position_ - target).sqrMagnitude() < 1e-10f) {
            scene().remove(object().parent() != nullptr ? *object().parent() : object());
        }
    }
}

void FlashingText::moveTo(engine::Vec3 p) {
    position_ = p;
    if (auto* element = object().get<ui::Element>()) element->setScreenPosition({p.x, p.y});
}

}  // namespace game
