#pragma once
// A headless engine with a "MasterMind" whose controller is reachable but does not run
// (so tests set its fields), sprites of chosen sizes, and helpers that place actors and
// drive frames with touches.
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "game/playfield/GameController.h"

namespace skxtest {

struct CombatFixture {
    static constexpr double frameSeconds = 1.0 / 144.0;

    engine::Engine engine{{}, {}, 5};
    engine::Scene& scene = engine.scene();
    game::GameController* gc = nullptr;

    CombatFixture();

    // A sprite of `w` × `h` world units (8 pixels a unit), registered under `name`.
    const engine::Sprite* box(const std::string& name, float w, float h);
    // A live object with a sprite of `w` × `h` units (components added by the caller are
    // started by begin()).
    engine::Object& actor(const std::string& name, const std::string& tag, engine::Vec3 at, float w, float h);
    // Starts an object built with actor() + add<>().
    engine::Object& begin(engine::Object& o);

    void frame(std::vector<engine::Touch> touches = {});
    void frames(int n) {
        for (int i = 0; i < n; ++i) frame();
    }
    // Touch 0 at a pixel position.
    static engine::Touch finger(engine::TouchPhase phase, float x, float y, int id = 0) { return {id, phase, {x, y}}; }
    int count(const std::string& tag) const { return static_cast<int>(scene.findAllWithTag(tag).size()); }
};

}  // namespace skxtest
