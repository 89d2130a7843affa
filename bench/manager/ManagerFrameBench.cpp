// What the ad framework adds to a frame once set up: the facade, its router and the
// manager with three idle slots, and 1,000 ad reports in flight (aim: under 0.5 ms more
// than the same engine without the framework). The HTTP client is a stand-in that fails
// the set-up's GetAds requests at once and never finishes anything else, so the reports
// stay in flight for the whole run and no network is involved.
#include <benchmark/benchmark.h>

#include <memory>

#include "ads/facade/OrbelAds.h"
#include "bench/manager/InFlightAds.h"
#include "engine/scene/Component.h"
#include "engine/Engine.h"
#include "platform/Log.h"

using namespace orbel;

namespace {

using benchads::Folders;
using benchads::InFlightHttpClient;
using OrbelDatabaseIds::AdSource;

constexpr int kReports = 1000;

struct Host : engine::ComponentOf<Host> {};

void frames(engine::Engine& engine, benchmark::State& state) {
    for (auto _ : state) engine.frame(1.0 / 60.0, {});
}

void BM_FrameWithoutAds(benchmark::State& state) {
    InFlightHttpClient http;
    engine::Engine engine({nullptr, &http}, {}, 1);
    engine.scene().create("Main Camera").add<Host>();
    frames(engine, state);
}
BENCHMARK(BM_FrameWithoutAds);

void BM_FrameWithManagerAndReportsInFlight(benchmark::State& state) {
    Folders folders("skx-manager-bench");
    platform::Log::setStderrThreshold(platform::LogLevel::Error);
    InFlightHttpClient http;
    engine::Engine engine({nullptr, &http}, {}, 1);
    Host& host = engine.scene().create("Main Camera").add<Host>();
    auto facade = std::make_unique<OrbelAds>(host, ModuleFactory{}, OrbelAds::Options{});
    while (!facade->ads->adsReady) engine.frame(1.0 / 60.0, {});
    for (int i = 0; i < kReports; ++i) facade->handlers().OnBannerImpression(AdSource::AdMob, "bench");
    if (http.inFlight() != static_cast<std::size_t>(kReports)) state.SkipWithError("reports not in flight");
    frames(engine, state);
    state.counters["in_flight"] = static_cast<double>(http.inFlight());
    facade.reset();
}
BENCHMARK(BM_FrameWithManagerAndReportsInFlight);

}  // namespace
