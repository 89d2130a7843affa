#pragma once
// The game scene: "Main Camera" (camera and achievement hooks) and the game view, whose
// root (tag "dasGame") holds "MasterMind" with the controller and the hedge rows.
namespace engine {
class Engine;
class Scene;
}  // namespace engine

namespace game {

struct GameConfig;

void buildGameScene(engine::Engine& engine, engine::Scene& scene, const GameConfig& config);

}  // namespace game
