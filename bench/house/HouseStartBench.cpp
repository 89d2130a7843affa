// House-ad module start-up from a cached catalogue of 100 ads (50 banners and 50
// interstitials, two 200 KiB images each) and five apps: construction loads and binds every
// cache file and makes the records shareable; the module is then ready to serve, which the
// two local choices stand for. PlainRead reads the same files from the page cache, the
// yardstick (aim: within 3x); FileManagerLoad is the storage layer's share. The network is the offline twin; drained outside the timing.
#include <benchmark/benchmark.h>

#include <malloc.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "ads/core/OrbelAdHandlers.h"
#include "ads/house/OrbelAdModule.h"
#include "ads/house/RecordingHouseAdViews.h"
#include "ads/storage/CacheFile.h"
#include "ads/storage/FileManager.h"
#include "ads/storage/nrbf/CacheSchema.h"
#include "engine/scene/Component.h"
#include "engine/Engine.h"
#include "platform/Log.h"
#include "platform/files/Paths.h"

using namespace orbel;

namespace {

namespace fs = std::filesystem;
using OrbelDatabaseIds::AdType;
using OrbelDatabaseIds::Device;

constexpr std::size_t kAdsPerType = 50;
constexpr std::size_t kImageBytes = 200 * 1024;

std::vector<std::uint8_t> image(std::size_t seed) {
    std::vector<std::uint8_t> bytes(kImageBytes);
    std::uint32_t state = static_cast<std::uint32_t>(seed) * 2654435761u + 1;
    for (auto& byte : bytes) {
        state = state * 1664525u + 1013904223u;
        byte = static_cast<std::uint8_t>(state >> 24);
    }
    return bytes;
}

std::vector<OrbelLocalAd> catalogue(const std::string& kind) {
    std::vector<OrbelLocalAd> list;
    for (std::size_t i = 0; i < kAdsPerType; ++i) {
        const std::string id = kind + "-" + std::to_string(i);
        list.emplace_back(id, "https://store.example/app?id=" + id, 3, 1 + static_cast<int>(i % 5), 700, 100, 0.1f,
                          image(2 * i), image(2 * i + 1), "");
    }
    return list;
}

struct Host : engine::ComponentOf<Host> {};

// A data folder with the four cache files and an asset folder with the settings.
class CachedStart {
public:
    CachedStart() {
        root_ = fs::temp_directory_path() / ("skx-house-bench-" + std::to_string(::getpid()));
        fs::create_directories(root_ / "assets" / "settings");
        std::ofstream(root_ / "assets" / "settings" / "OrbelAdSettings.json")
            << R"({"AndroidAppId": "skitterax-android", "TargetServer": "http://127.0.0.1:9/"})";
        platform::setAssetPath(root_ / "assets");
        platform::setPersistentDataPath(root_ / "data");
        std::vector<OrbelApps> apps;
        for (int i = 0; i < 5; ++i) {
            apps.emplace_back("app" + std::to_string(i), "com.orbel.app" + std::to_string(i), 1, image(900 + i));
        }
        FileManager::SaveObject(apps, OrbelLocalFiles::LocalFiles::localData, "OrbelAds");
        FileManager::SaveObject(std::string("com.orbel.app1"), OrbelLocalFiles::LocalFiles::listOfInstalledApps,
                                "OrbelAds");
        FileManager::SaveObject(catalogue("banner"), OrbelLocalFiles::LocalFiles::localBannerData, "OrbelAds");
        FileManager::SaveObject(catalogue("interstitial"), OrbelLocalFiles::LocalFiles::localInterstitialData,
                                "OrbelAds");
        for (const std::string& file : {OrbelLocalFiles::LocalFiles::localData,
                                        OrbelLocalFiles::LocalFiles::listOfInstalledApps,
                                        OrbelLocalFiles::LocalFiles::localBannerData,
                                        OrbelLocalFiles::LocalFiles::localInterstitialData}) {
            files.push_back(root_ / "data" / "OrbelAds" / file);
        }
    }
    ~CachedStart() { fs::remove_all(root_); }

    std::vector<fs::path> files;

private:
    fs::path root_;
};

struct NoEvents : OrbelAdEvents {
    void HideBanner() override {}
};

// Both benchmarks keep freed memory in the heap, so that neither pays for fresh pages from
// the kernel on every iteration (a start happens once; the comparison is of the work).
void keepFreedMemory() {
    mallopt(M_MMAP_THRESHOLD, 512 << 20);
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
}

void ModuleStartFromCache(benchmark::State& state) {
    keepFreedMemory();
    CachedStart cached;
    platform::Log::setSink([](platform::LogLevel, std::string_view) {});
    engine::Engine engine({}, {}, 1);  // offline twin: every request fails at the next poll
    Host& host = engine.scene().create("host").add<Host>();
    NoEvents events;
    OrbelAdHandlers handlers(events, host, Device::Google);
    auto views = std::make_shared<RecordingHouseAdViews>(host);
    std::size_t bytes = 0;
    for (const fs::path& file : cached.files) bytes += fs::file_size(file);
    for (auto _ : state) {
        auto module = std::make_unique<OrbelAdModule>(host, handlers, Device::Google, "http://127.0.0.1:9/", views);
        module->ProcessLocalOrbelAd(AdType::Banner);
        module->ProcessLocalOrbelAd(AdType::Interstitial);
        benchmark::DoNotOptimize(module->currentOrbelBanner.get());
        benchmark::DoNotOptimize(module->currentOrbelInterstitial.get());
        state.PauseTiming();
        while (engine.routines().count() != 0) engine.frame(1.0 / 60.0, {});
        module.reset();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
    platform::Log::setSink({});
}
BENCHMARK(ModuleStartFromCache)->Unit(benchmark::kMillisecond);

void PlainRead(benchmark::State& state) {
    keepFreedMemory();
    CachedStart cached;
    std::size_t bytes = 0;
    for (auto _ : state) {
        bytes = 0;
        for (const fs::path& file : cached.files) {
            auto content = CacheFile::read(file, nrbf::kMaxFileBytes);
            bytes += content->size();
            benchmark::DoNotOptimize(content->data());
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}
BENCHMARK(PlainRead)->Unit(benchmark::kMillisecond);

}  // namespace
namespace {
// The storage layer's share: the four files loaded and bound, nothing more.
void FileManagerLoad(benchmark::State& state) {
    keepFreedMemory();
    CachedStart cached;
    for (auto _ : state) {
        for (const fs::path& file : cached.files) {
            auto object = FileManager::LoadObjectAt(file);
            benchmark::DoNotOptimize(&object);
        }
    }
}
BENCHMARK(FileManagerLoad)->Unit(benchmark::kMillisecond);
}  // namespace
