#pragma once
// Observable state of the ship, its shots and the disruptor for headless dumps: "ship"
// (position, goodToMove, playing), "shots" (positions) and "disruptor" (position, speedX,
// speedY, mod); null when the object is absent.
namespace engine {
class Engine;
}

namespace game {

void addCombatStateWriters(engine::Engine& engine);

}  // namespace game
