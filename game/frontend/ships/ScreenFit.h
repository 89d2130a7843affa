#pragma once
// On a UI layer's object: keeps the whole reference screen in view on any screen, portrait
// or landscape, by setting the layer's constant scale factor to the smaller of the width and
// height ratios every frame (a rotation or a window resize changes it at once). The
// ship-select screens are laid out edge to edge in reference units, so a blend of the two
// ratios would cut the grid off on a wide or a very tall screen.
#include "engine/scene/Component.h"
#include "engine/Math.h"
#include "game/frontend/UiLook.h"

namespace game {

class ScreenFit : public engine::ComponentOf<ScreenFit> {
public:
    engine::Vec2 referenceResolution = look::referenceScreen;

    void start() override { fit(); }
    void update() override { fit(); }

    // Pixels per unit that fit `reference` inside a `width` × `height` screen; 1 for a
    // screen or reference without size.
    static float factorFor(int width, int height, engine::Vec2 reference);

private:
    void fit();
};

}  // namespace game
