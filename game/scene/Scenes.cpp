#include "game/scene/Scenes.h"

#include "engine/Engine.h"
#include "game/scene/GameScene.h"
#include "game/scene/SplashScene.h"

namespace game {

// Call order gives the scene indices, so the splash must stay first. The lambda copies config, so
// the caller's may go.
void registerScenes(engine::Engine& engine, const GameConfig& config) {
    engine.addScene([](engine::Engine& e, engine::Scene& scene) { buildSplashScene(e, scene); });
    engine.addScene([config](engine::Engine& e, engine::Scene& scene) { buildGameScene(e, scene, config); });
}

}  // namespace game
