#include "game/scene/Scenes.h"

#include "engine/Engine.h"
#include "game/scene/GameScene.h"

namespace game {

void registerScenes(engine::Engine& engine, const GameConfig& config) {
    engine.addScene([config](engine::Engine& e, engine::Scene& scene) { buildGameScene(e, scene, config); });
}

}  // namespace game
