/*
 * Enlarges the camera's half-height on screens narrower than the authored ratio. The first fit
 * overwrites the camera's value, so start() saves it beforehand; later fits scale from that saved
 * value, and repeated resizes do not compound.
 */
#include "game/frontend/ScreenScale.h"

#include <algorithm>

#include "engine/input/Input.h"
#include "engine/scene/Object.h"
#include "engine/render/SpriteRenderer.h"

namespace game {

float ScreenScale::fittedHalfHeight(float authored, float aspect, int w, int h) {
    if (w <= 0 || h <= 0) return authored;
    // Short over long side, so a rotation gives the same result. On 1080 × 2400, r is 0.45 and a
    // half-height of 8 becomes 8 × 0.5625 / 0.45 = 10.
    const float r = static_cast<float>(std::min(w, h)) / static_cast<float>(std::max(w, h));
    return aspect > r ? authored * (aspect / r) : authored;
}

void ScreenScale::start() {
    if (const auto* camera = object().get<engine::Camera>()) defaultSize = camera->orthographicSize;
    fit();
}

void ScreenScale::update() {
    const engine::ScreenInfo& screen = input().screen();
    if (screen.width != fittedWidth_ || screen.height != fittedHeight_) fit();
}

void ScreenScale::fit() {
    const engine::ScreenInfo& screen = input().screen();
    fittedWidth_ = screen.width;
    fittedHeight_ = screen.height;
    if (auto* camera = object().get<engine::Camera>()) {
        camera->orthographicSize = fittedHalfHeight(defaultSize, defaultAspect, screen.width, screen.height);
    }
}

}  // namespace game
