// What the ad inspector costs a frame: closed (aim: nothing, no allocation) and open (aim:
// under 0.1 ms), beside the same frame with the ad glue and no inspector; and one refresh of
// its text (facts and lines), which an open inspector makes four times a second. The engine
// runs the facade on "Main Camera" with no provider modules; the HTTP client is a stand-in
// that fails GetAds at once and never finishes anything else, so no network is involved.
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>

#include "ads/facade/OrbelAds.h"
#include "bench/allocations/AllocationCounter.h"
#include "engine/Engine.h"
#include "engine/Object.h"
#include "game/adglue/AddsTemp.h"
#include "game/inspector/AdInspector.h"
#include "game/inspector/InspectorFacts.h"
#include "game/inspector/InspectorLines.h"
#include "platform/Log.h"
#include "platform/Paths.h"

namespace {

namespace fs = std::filesystem;

struct Host : engine::ComponentOf<Host> {};

// Fails GetAds at the next poll; keeps every other request in flight for ever.
class InFlightHttpClient : public platform::HttpClient {
public:
    platform::RequestId start(platform::HttpRequest request) override {
        const platform::RequestId id = ++last_;
        if (request.url.find("GetAds") != std::string::npos) failing_.push_back(id);
        ++inFlight_;
        return id;
    }
    void poll() override {
        for (platform::RequestId id : failing_) done_[id] = {false, 0, "", "Couldn't connect to server"};
        failing_.clear();
    }
    bool finished(platform::RequestId id) const override { return done_.count(id) != 0; }
    std::optional<platform::HttpResponse> take(platform::RequestId id) override {
        auto it = done_.find(id);
        if (it == done_.end()) return std::nullopt;
        platform::HttpResponse response = it->second;
        done_.erase(it);
        --inFlight_;
        return response;
    }
    void cancel(platform::RequestId id) override {
        if (done_.erase(id) == 0) std::erase(failing_, id);
        --inFlight_;
    }
    std::size_t inFlight() const override { return inFlight_; }

private:
    platform::RequestId last_ = 0;
    std::size_t inFlight_ = 0;
    std::vector<platform::RequestId> failing_;
    std::map<platform::RequestId, platform::HttpResponse> done_;
};

// Asset and data folders in a temporary folder, for as long as it lives.
class Folders {
public:
    Folders() {
        std::string pattern = (fs::temp_directory_path() / "skx-inspector-bench-XXXXXX").string();
        root_ = mkdtemp(pattern.data());
        fs::create_directories(root_ / "assets" / "settings");
        std::ofstream(root_ / "assets" / "settings" / "OrbelAdSettings.json")
            << R"({"AndroidAppId": "bench-android", "TargetServer": "http://127.0.0.1:9/",
                  "DevServer": "http://127.0.0.1:9/", "ConnectivityProbes": ["http://127.0.0.1:9/"]})";
        platform::setAssetPath(root_ / "assets");
        platform::setPersistentDataPath(root_ / "data");
    }
    ~Folders() {
        std::error_code ignored;
        fs::remove_all(root_, ignored);
    }

private:
    fs::path root_;
};

struct Game {
    Folders folders;
    InFlightHttpClient http;
    engine::Engine engine{{nullptr, &http}, {}, 1};
    game::AddsTemp* glue = nullptr;
    game::AdInspector* inspector = nullptr;

    explicit Game(bool withInspector) {
        platform::Log::setStderrThreshold(platform::LogLevel::Error);
        engine::Object& camera = engine.scene().create("Main Camera");
        glue = &camera.add<game::AddsTemp>();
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

}  // namespace
