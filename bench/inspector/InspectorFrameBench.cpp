// What the ad inspector costs a frame: closed (aim: nothing, no allocation) and open (aim:
// under 0.1 ms), beside the same frame with the ad glue and no inspector; and one refresh of
// its text (facts and lines), which an open inspector makes four times a second. The engine
// runs the facade on "Main Camera" with no provider modules; the HTTP client is a stand-in
// that fails GetAds at once and never finishes anything else, so no network is involved.
#include <benchmark/benchmark.h>

#include <memory>

#include "ads/facade/OrbelAds.h"
#include "bench/allocations/AllocationCounter.h"
#include "bench/manager/InFlightAds.h"
#include "engine/Engine.h"
#include "engine/scene/Object.h"
#include "game/adglue/AdGlueComponent.h"
#include "game/inspector/AdInspector.h"
#include "game/inspector/InspectorFacts.h"
#include "game/inspector/InspectorLines.h"
#include "platform/Log.h"
#include "platform/video/Renderer.h"

using namespace orbel;

namespace {

using benchads::Folders;
using benchads::InFlightHttpClient;

struct Host : engine::ComponentOf<Host> {};

struct Game {
    Folders folders{"skx-inspector-bench"};
    InFlightHttpClient http;
    engine::Engine engine{{nullptr, &http}, {}, 1};
    game::AdGlueComponent* glue = nullptr;
    game::AdInspector* inspector = nullptr;

    explicit Game(bool withInspector) {
        platform::Log::setStderrThreshold(platform::LogLevel::Error);
        engine::Object& camera = engine.scene().create("Main Camera");
        glue = &camera.add<game::AdGlueComponent>();
        if (withInspector) inspector = &camera.add<game::AdInspector>();
        while (!glue->ads || !glue->ads->ads->adsReady) engine.frame(1.0 / 60.0, {});
        for (int i = 0; i < 60; ++i) engine.frame(1.0 / 60.0, {});
    }
};

void frames(Game& game, benchmark::State& state) {
    const long before = benchalloc::allocations();
    long iterations = 0;
    for (auto _ : state) {
        game.engine.frame(1.0 / 60.0, {});
        ++iterations;
    }
    state.counters["allocs_per_frame"] =
        static_cast<double>(benchalloc::allocations() - before) / static_cast<double>(iterations);
}

void BM_FrameWithoutInspector(benchmark::State& state) {
    Game game(false);
    frames(game, state);
}
BENCHMARK(BM_FrameWithoutInspector);

void BM_FrameInspectorClosed(benchmark::State& state) {
    Game game(true);
    frames(game, state);
}
BENCHMARK(BM_FrameInspectorClosed);

void BM_FrameInspectorOpen(benchmark::State& state) {
    Game game(true);
    game.inspector->setOpen(true);
    frames(game, state);
}
BENCHMARK(BM_FrameInspectorOpen);

void BM_InspectorRefresh(benchmark::State& state) {
    Game game(true);
    for (auto _ : state) {
        benchmark::DoNotOptimize(game::inspectorLines(game::inspectorFacts(*game.glue->ads), 86, 44));
    }
}
BENCHMARK(BM_InspectorRefresh);

// Drawing the frame on the 540 x 960 software renderer (headless screenshots), closed and
// open: what the overlay's shade, 44 lines and 16 buttons add to a picture.
void draws(bool open, benchmark::State& state) {
    Game game(true);
    game.inspector->setOpen(open);
    game.engine.frame(1.0 / 60.0, {});
    std::unique_ptr<platform::Renderer> renderer = platform::makeSoftwareRenderer(540, 960);
    for (auto _ : state) game.engine.render(*renderer);
}
void BM_DrawInspectorClosed(benchmark::State& state) { draws(false, state); }
BENCHMARK(BM_DrawInspectorClosed);
void BM_DrawInspectorOpen(benchmark::State& state) { draws(true, state); }
BENCHMARK(BM_DrawInspectorOpen);

}  // namespace
