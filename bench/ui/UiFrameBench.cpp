// The UI's share of a frame in the game scene with the HUD showing: layout and the tap
// dispatch (with a finger held down on the game), then drawing to the null renderer. Also
// counts heap allocations per frame: a UI frame with nothing changed should make none, and
// neither should drawing a whole frame.
#include <benchmark/benchmark.h>

#include "bench/allocations/AllocationCounter.h"
#include "engine/Engine.h"
#include "engine/ui/Dispatcher.h"
#include "engine/ui/UiSystem.h"
#include "game/scene/Scenes.h"
#include "platform/video/Renderer.h"

namespace {

// The game scene's title on a 1080 x 1920 screen, ten frames in.
void loadTitle(engine::Engine& engine) {
    engine::ScreenInfo screen;
    screen.width = 1080;
    screen.height = 1920;
    engine.input().setScreen(screen);
    game::registerScenes(engine, {});
    engine.loadScene(game::gameSceneIndex);
    for (int i = 0; i < 10; ++i) engine.frame(1.0 / 144, {});
}

void UiFrame(benchmark::State& state) {
    engine::Engine engine{{}, {}, 3};
    loadTitle(engine);
    engine.scene().create("EventSystem").add<ui::Dispatcher>();
    auto renderer = platform::makeNullRenderer(1080, 1920);
    engine::InputSnapshot held;
    held.touches.push_back({0, engine::TouchPhase::Stationary, {540, 600}});
    // Warm up: capacities and texture copies settle.
    for (int i = 0; i < 3; ++i) {
        engine::InputSnapshot s = held;
        engine.ui().takeTouches(s);
        engine.ui().deliverTouches();
        engine.ui().draw(*renderer);
    }
    long allocated = 0;
    for (auto _ : state) {
        engine::InputSnapshot s = held;  // the copy is the caller's, outside the count
        long before = benchalloc::allocations();
        engine.ui().takeTouches(s);
        engine.ui().deliverTouches();
        engine.ui().draw(*renderer);
        allocated += benchalloc::allocations() - before;
        benchmark::DoNotOptimize(s);
    }
    state.counters["allocs/frame"] = benchmark::Counter(static_cast<double>(allocated), benchmark::Counter::kAvgIterations);
    state.counters["layers"] = static_cast<double>(engine.ui().layOut().size());
}
BENCHMARK(UiFrame)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

// The whole picture of a title frame (sprites, texts, UI layers) on the null renderer.
void GameRender(benchmark::State& state) {
    engine::Engine engine{{}, {}, 3};
    loadTitle(engine);
    auto renderer = platform::makeNullRenderer(1080, 1920);
    for (int i = 0; i < 3; ++i) engine.render(*renderer);  // textures made, capacities settled
    long allocated = 0;
    for (auto _ : state) {
        long before = benchalloc::allocations();
        engine.render(*renderer);
        allocated += benchalloc::allocations() - before;
    }
    state.counters["allocs/frame"] = benchmark::Counter(static_cast<double>(allocated), benchmark::Counter::kAvgIterations);
}
BENCHMARK(GameRender)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
