#pragma once
// The splash scene: the title and the maker's name over a still crawler, until Intro hands
// over to the game scene six seconds after it started.
namespace engine {
class Engine;
class Scene;
}  // namespace engine

namespace game {

void buildSplashScene(engine::Engine& engine, engine::Scene& scene);

}  // namespace game
