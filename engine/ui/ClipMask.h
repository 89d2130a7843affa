#pragma once
// On an element: clips everything its descendants draw, and the taps they take, to its
// rectangle. Nested masks intersect.
#include "engine/scene/Component.h"

namespace ui {

class ClipMask : public engine::ComponentOf<ClipMask> {};

}  // namespace ui
