/*
 * Scales a layer by one factor that lets the whole reference screen fit.
 */
#include "game/frontend/ships/ScreenFit.h"

#include <algorithm>

#include "engine/input/Input.h"
#include "engine/scene/Object.h"
#include "engine/ui/Scaler.h"

namespace game {

float ScreenFit::factorFor(int width, int height, engine::Vec2 reference) {
    // Written as !(x > 0) so that a NaN reference is caught too.
    if (width <= 0 || height <= 0 || !(reference.x > 0) || !(reference.y > 0)) return 1;
    // A 1920 × 1080 screen against 1080 × 1920 gives 1.78 and 0.5625; the smaller keeps the height
    // in view.
    return std::min(static_cast<float>(width) / reference.x, static_cast<float>(height) / reference.y);
}

void ScreenFit::fit() {
    auto* scaler = object().get<ui::Scaler>();
    if (scaler == nullptr) return;
    const engine::ScreenInfo& screen = input().screen();
    scaler->mode = ui::ScaleMode::ConstantPixelSize;
    scaler->setScaleFactor(factorFor(screen.width, screen.height, referenceResolution));
}

}  // namespace game
