#pragma once
// Observable state of the playfield for headless dumps: "controller", "segments",
// "hedges" and "prefs".
namespace engine {
class Engine;
}

namespace game {

void addPlayfieldStateWriters(engine::Engine& engine);

}  // namespace game
