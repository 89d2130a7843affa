/*
 * Keeps a lives display in the scene and its icons matched to the selected ship. update polls the
 * controller each frame, spawns the display when it is missing at hit 0, and calls showShip only
 * when the ship differs from the last one shown.
 */
#include "game/hud/LivesDisplayKeeper.h"

#include <string>

#include "engine/Engine.h"
#include "engine/ui/Image.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Texture.h"
#include "game/playfield/GameController.h"

namespace game {

void LivesDisplayKeeper::start() {
    if (engine::Object* master = scene().find(names::MasterMind)) controllerObject = master->ref();
    update();  // the first display is there from the view's first frame
}

void LivesDisplayKeeper::update() {
    const GameController* gc = controllerObject.get<GameController>();
    if (gc == nullptr) return;
    engine::Object* display = scene().findWithTag(tags::Lives);
    if (display == nullptr && gc->hit == 0 && livesDisplay != nullptr) {
        display = &scene().spawn(*livesDisplay, object().position(), 0, &object());
        // A fresh copy carries the template's icons, so the remembered ship is dropped to make the
        // check below apply the textures again.
        shownShip_ = -1;
    }
    if (display != nullptr && gc->selectedShip() != shownShip_) showShip(*display, gc->selectedShip());
}

void LivesDisplayKeeper::showShip(engine::Object& display, int ship) {
    // Recorded before the checks, so a ship out of range or without a sprite is not tried again
    // each frame; the icons then keep their current texture.
    shownShip_ = ship;
    if (ship < 0 || ship >= shipCount) return;
    auto& texture = shipTextures_[static_cast<std::size_t>(ship)];
    // Each ship's texture is built on first use, then kept and shared by both icons.
    if (texture == nullptr) {
        const engine::Sprite* sprite = engine().sprites().get("ship-" + std::to_string(ship));
        if (sprite == nullptr) return;
        texture = std::make_shared<ui::Texture>(sprite->name, sprite->image);
    }
    for (std::string_view icon : {names::Life1, names::Life2}) {
        engine::Object* o = ui::findDescendant(display, icon);
        if (auto* image = o != nullptr ? o->get<ui::Image>() : nullptr) image->texture = texture;
    }
}

}  // namespace game
