#pragma once
// Observable state of the playfield for headless dumps: "controller", "segments",
// "hedges", "hud" (score numbers, whether the lives display is up, lives messages in flight)
// and "prefs".
namespace engine {
class Engine;
}

namespace game {

void addPlayfieldStateWriters(engine::Engine& engine);

}  // namespace game
