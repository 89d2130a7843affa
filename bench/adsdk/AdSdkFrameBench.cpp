// What the simulated ad SDK costs the frame it runs in: the per-frame poll with nothing due
// (the common case) and with many answers still waiting, and drawing the test ads on the
// software renderer that headless screenshots use.
#include <benchmark/benchmark.h>

#include "platform/video/Renderer.h"
#include "platform/adsdk/SimulatedAdSdk.h"

namespace {

using namespace platform::adsdk;

struct Rig {
    explicit Rig(const char* behaviour) : sdk(AdBehaviour::parse(behaviour, "bench"), [this] { return time; }) {}
    void frame() {
        time.seconds += 1.0 / 144.0;
        ++time.frame;
        sdk.poll();
    }
    SdkTime time;
    SimulatedAdSdk sdk;
};

void BM_PollWithWaitingAnswers(benchmark::State& state) {
    Rig rig(R"({"interstitial": {"latency": 100000}})");
    for (int i = 0; i < state.range(0); ++i) rig.sdk.loadInterstitial("unit", {}, [](auto, auto) {});
    for (auto _ : state) rig.frame();
    state.counters["waiting"] = static_cast<double>(rig.sdk.queued());
}
BENCHMARK(BM_PollWithWaitingAnswers)->Arg(0)->Arg(16)->Arg(256);

void BM_DrawTestAds(benchmark::State& state) {
    Rig rig(R"({"banner": {"latency": 0}, "interstitial": {"latency": 0, "user": "stay"}})");
    auto banner = rig.sdk.createBanner("bench-banner", AdSize::Banner(), AdPosition::Bottom);
    banner->load({});
    std::shared_ptr<InterstitialAd> ad;
    rig.sdk.loadInterstitial("bench-interstitial", {}, [&](std::shared_ptr<InterstitialAd> a, auto) { ad = a; });
    rig.frame();
    rig.frame();
    if (state.range(0) == 1 && ad) ad->show();
    auto renderer = platform::makeSoftwareRenderer(540, 960);
    for (auto _ : state) {
        renderer->clear({0, 0, 0, 1});
        rig.sdk.draw(*renderer);
    }
    state.SetLabel(state.range(0) == 1 ? "banner + interstitial" : "banner");
}
BENCHMARK(BM_DrawTestAds)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
