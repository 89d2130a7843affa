#pragma once
// Takes every touch that begins over its area and does nothing with it, so that nothing
// below (lower layers, the scene's world buttons, the track-ball) sees that touch. On an
// element the area is the element's rectangle; on a layer's own object it is the whole
// screen, which makes the layer modal: a touch that misses the layer's selectables goes
// nowhere. Draws nothing and never tints anything.
#include "engine/scene/Component.h"

namespace ui {

class TouchBlocker : public engine::ComponentOf<TouchBlocker> {};

}  // namespace ui
