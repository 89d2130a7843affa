#pragma once
// Engines that run the playfield headless: a bare controller with stand-in templates, or
// the whole game scene as the app builds it.
#include <string>

#include "engine/Engine.h"
#include "game/playfield/GameController.h"

namespace skxtest {

// "Main Camera" and a "MasterMind" with a controller whose templates are empty objects
// named as the game expects, so tests can count what it spawns.
struct ControllerFixture {
    engine::Engine engine{{}, {}, 7};
    engine::Scene& scene = engine.scene();
    game::GameController* gc = nullptr;

    ControllerFixture();
    void frames(int n, double seconds = 1.0 / 60.0) {
        for (int i = 0; i < n; ++i) engine.frame(seconds, {});
    }
    int count(const std::string& name) const;
    // Removes every live wave container and extra piece, as if the wave had been cleared.
    void clearWave();
};

// The game scene exactly as registerScenes builds it (without sprites and sounds).
struct GameSceneFixture {
    engine::Engine engine{{}, {}, 11};
    engine::Scene& scene = engine.scene();

    GameSceneFixture();
    game::GameController& gc() const;
    void frames(int n, double seconds = 1.0 / 144.0) {
        for (int i = 0; i < n; ++i) engine.frame(seconds, {});
    }
    int countTag(const std::string& tag) const { return static_cast<int>(scene.findAllWithTag(tag).size()); }
};

}  // namespace skxtest
