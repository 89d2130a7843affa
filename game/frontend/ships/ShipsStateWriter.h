#pragma once
// The dump's "ships" state: which view shows, the selected ship, which ships are unlocked,
// the sibling flags and the promotion panel, if open.
namespace engine {
class Engine;
}

namespace game {

void addShipsStateWriter(engine::Engine& engine);

}  // namespace game
