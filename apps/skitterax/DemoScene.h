#pragma once
// A small scene that exercises every engine piece end to end: movers in the fixed step,
// a routine that waits, a spawned template, a removed object, a sound, a sprite with tint
// and mirroring, text, and a button.
#include "engine/Engine.h"

namespace app {

void buildDemoScene(engine::Engine& engine, engine::Scene& scene);

}  // namespace app
