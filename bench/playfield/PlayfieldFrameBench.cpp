// One frame of the playing field at its busiest (one fixed step and one update: a full
// wave, four extra heads, a RoboNuke and 60 hedges), and one headless frame of the title.
#include <benchmark/benchmark.h>

#include "engine/Engine.h"
#include "game/playfield/SceneVocabulary.h"
#include "game/playfield/GameController.h"
#include "game/scene/Scenes.h"

namespace {

void PlayfieldFrame(benchmark::State& state) {
    engine::Engine engine{{}, {}, 9};
    game::registerScenes(engine, {});
    engine.loadScene(game::gameSceneIndex);
    engine::Scene& scene = engine.scene();
    auto& gc = *scene.find(game::names::MasterMind)->get<game::GameController>();
    for (int i = 0; i < 144; ++i) engine.frame(0.02, {});  // rows stocked
    gc.startGame();
    gc.x = 7;  // the next wave is 8: four extra heads and a full RoboNuke
    for (int i = 0; i < 10; ++i) engine.frame(0.02, {});
    const engine::Object* hedge = engine.templates().find("Hedge");
    // Top the field up to 60 hedges away from the crawler's path.
    for (int i = static_cast<int>(scene.findAllWithTag(game::tags::Wall).size()); i < 60; ++i) {
        scene.spawn(*hedge, {-11.0f + static_cast<float>(i % 23), -6.5f + static_cast<float>(i / 23), 0}, 0);
    }
    engine.frame(0.02, {});
    state.counters["heads"] = static_cast<double>(scene.findAllWithTag(game::tags::Head).size());
    state.counters["tails"] = static_cast<double>(scene.findAllWithTag(game::tags::Tail).size());
    state.counters["hedges"] = static_cast<double>(scene.findAllWithTag(game::tags::Wall).size());
    for (auto _ : state) {
        engine.frame(0.02, {});
        // Keep the field as busy: nothing is shot, and the crawler stays above the ship.
        if (scene.findAllWithTag(game::tags::Head).empty()) state.SkipWithError("the wave ended");
    }
}
BENCHMARK(PlayfieldFrame)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace

namespace {

// One frame of the whole game as a headless run has it before a game starts: the title with
// its UI layers, the HUD and the stocked rows.
void HeadlessGameFrame(benchmark::State& state) {
    engine::Engine engine{{}, {}, 9};
    game::registerScenes(engine, {});
    engine.loadScene(game::gameSceneIndex);
    for (int i = 0; i < 144; ++i) engine.frame(1.0 / 144.0, {});
    for (auto _ : state) engine.frame(1.0 / 144.0, {});
    state.counters["objects"] = static_cast<double>(engine.scene().size());
}
BENCHMARK(HeadlessGameFrame)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
