#pragma once
// The game's scenes, registered with the engine in load order (index 0 is the game scene).
#include <string>

namespace engine {
class Engine;
}

namespace game {

struct GameConfig {
    std::string adServer;
};

void registerScenes(engine::Engine& engine, const GameConfig& config);

}  // namespace game
