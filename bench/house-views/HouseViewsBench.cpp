// The house-ad views: building an interstitial from a cached record (both pictures decoded,
// every element made, laid out) and one engine frame with each view showing, resting (a
// poll that finds nothing to do) and animating. Counts heap allocations per frame with a
// counting operator new: a frame in which the views have nothing to do should make none.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "ads/house/OrbelHouseAdViews.h"
#include "ads/house/OrbelInterstitials.h"
#include "bench/allocations/AllocationCounter.h"
#include "engine/Engine.h"
#include "engine/scene/Object.h"

using namespace orbel;

namespace {

constexpr double kFrame = 1.0 / 60;

std::vector<std::uint8_t> catalogueImage(const char* name) {
    std::ifstream in(std::filesystem::path(SKX_SOURCE_ASSETS) / "adserver" / "images" / name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The reference catalogue's Skitterax ads: a 700 × 100 banner with a 2800 × 400 sheet, and
// an interstitial with 400 × 600 frames in a 1200 × 1200 sheet.
std::shared_ptr<OrbelLocalAd> bannerRecord() {
    return std::make_shared<OrbelLocalAd>(std::string("banner-skitterax"), std::string("https://example.test/"), 1, 1,
                                          700, 100, 0.12f, catalogueImage("banner-skitterax.png"),
                                          catalogueImage("banner-skitterax-sheet.png"), std::string());
}
std::shared_ptr<OrbelLocalAd> interstitialRecord(float delay) {
    return std::make_shared<OrbelLocalAd>(std::string("interstitial-skitterax"), std::string("https://example.test/"),
                                          1, 1, 400, 600, delay, catalogueImage("banner-skitterax.png"),
                                          catalogueImage("interstitial-skitterax-sheet.png"), std::string());
}

struct Rig {
    Rig() {
        engine::ScreenInfo screen;
        screen.width = 1080;
        screen.height = 1920;
        screen.dpi = 420;
        engine.input().setScreen(screen);
        engine.addScene([](engine::Engine&, engine::Scene&) {});
        engine.loadScene(0);
    }
    engine::Engine engine{{}, {}, 3};
    OrbelHouseAdViews views{engine, [](const std::string&) { return true; }};
};

void BuildInterstitial(benchmark::State& state) {
    Rig rig;
    const auto ad = interstitialRecord(2.5f);
    for (auto _ : state) {
        auto view = rig.views.CreateInterstitial(ad, {});
        rig.engine.frame(kFrame, {});  // starts and builds
        state.PauseTiming();
        view->Destroy();
        rig.engine.frame(kFrame, {});
        state.ResumeTiming();
    }
}
BENCHMARK(BuildInterstitial)->Unit(benchmark::kMillisecond);

// The share of the build that is decoding the two pictures.
void DecodeInterstitialPictures(benchmark::State& state) {
    const auto ad = interstitialRecord(2.5f);
    for (auto _ : state) {
        benchmark::DoNotOptimize(ad->GetTextureBanner());
        benchmark::DoNotOptimize(ad->GetTextureAnimated());
    }
}
BENCHMARK(DecodeInterstitialPictures)->Unit(benchmark::kMillisecond);

// One frame with one view showing, 120 frames after it was made. `resting`: a frame in
// which the view's routines only poll (a resting interstitial, a banner showing its still
// picture); otherwise frames of the cycle that move the sheet.
void ViewFrame(benchmark::State& state, bool banner, bool resting) {
    Rig rig;
    // Long rests for the resting case; short ones keep the animation going otherwise.
    auto view = banner ? rig.views.CreateBanner(bannerRecord(), {}) : rig.views.CreateInterstitial(interstitialRecord(1e6f), {});
    if (banner && resting) {
        auto record = bannerRecord();
        record->Banner_Delay = 1e6f;
        view->Destroy();
        view = rig.views.CreateBanner(record, {});
    }
    if (!banner && !resting) {
        view->Destroy();
        view = rig.views.CreateInterstitial(interstitialRecord(0.05f), {});
    }
    for (int i = 0; i < 120; ++i) rig.engine.frame(kFrame, {});  // built, copies made, capacities settled
    long allocated = 0;
    for (auto _ : state) {
        const long before = benchalloc::allocations();
        rig.engine.frame(kFrame, {});
        allocated += benchalloc::allocations() - before;
    }
    state.counters["allocs/frame"] = benchmark::Counter(static_cast<double>(allocated), benchmark::Counter::kAvgIterations);
}
BENCHMARK_CAPTURE(ViewFrame, BannerResting, true, true)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(ViewFrame, BannerAnimating, true, false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(ViewFrame, InterstitialResting, false, true)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(ViewFrame, InterstitialSliding, false, false)->Unit(benchmark::kMicrosecond);

// The same frames without any view: what the engine's own frame costs.
void EmptyFrame(benchmark::State& state) {
    Rig rig;
    for (int i = 0; i < 10; ++i) rig.engine.frame(kFrame, {});
    long allocated = 0;
    for (auto _ : state) {
        const long before = benchalloc::allocations();
        rig.engine.frame(kFrame, {});
        allocated += benchalloc::allocations() - before;
    }
    state.counters["allocs/frame"] = benchmark::Counter(static_cast<double>(allocated), benchmark::Counter::kAvgIterations);
}
BENCHMARK(EmptyFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
