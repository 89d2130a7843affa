// What the ad framework adds to a frame once set up: the facade, its router and the
// manager with three idle slots, and 1,000 ad reports in flight (aim: under 0.5 ms more
// than the same engine without the framework). The HTTP client is a stand-in that fails
// the set-up's GetAds requests at once and never finishes anything else, so the reports
// stay in flight for the whole run and no network is involved.
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>

#include "ads/facade/OrbelAds.h"
#include "engine/Component.h"
#include "engine/Engine.h"
#include "platform/Log.h"
#include "platform/Paths.h"

namespace {

namespace fs = std::filesystem;
using OrbelDatabaseIds::AdSource;

constexpr int kReports = 1000;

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
        std::string pattern = (fs::temp_directory_path() / "skx-manager-bench-XXXXXX").string();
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
    Folders folders;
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
