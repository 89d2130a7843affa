#pragma once
// On the camera: keeps the authored 9:16 view whole on narrower screens by enlarging the
// orthographic half-height; a screen at 9:16 or wider keeps the authored half-height (and
// shows more at the sides). The fit is made when the camera starts and again whenever the
// screen changes size (a desktop window being resized, a rotation).
#include "engine/scene/Component.h"

namespace game {

class ScreenScale : public engine::ComponentOf<ScreenScale> {
public:
    float defaultAspect = 0.5625f;  // 9/16: the narrowest width : height the authored view covers
    float defaultSize = 8;          // replaced by the camera's authored half-height at start

    void start() override;
    void update() override;

    // The half-height that shows `authored` (a half-height made for `aspect`) on a w × h
    // screen: enlarged by aspect / r when the screen's ratio r = short / long side is below
    // `aspect`. A screen without pixels keeps `authored`.
    static float fittedHalfHeight(float authored, float aspect, int w, int h);

private:
    void fit();

    int fittedWidth_ = -1;
    int fittedHeight_ = -1;
};

}  // namespace game
