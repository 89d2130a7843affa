#pragma once
// On a layer's object: its elements take taps (the dispatcher skips layers without it).
#include "engine/scene/Component.h"

namespace ui {

class HitTesting : public engine::ComponentOf<HitTesting> {};

}  // namespace ui
