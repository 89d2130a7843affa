// Cache-file speed on a large house-ad catalogue: 100 ads with two 200 KiB images each.
// Encoding and decoding work on memory; LoadObject adds the file read; PlainRead is the
// same file read from the page cache, the yardstick for the decoder (aim: within 2x).
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>

#include "ads/storage/CacheCodec.h"
#include "ads/storage/CacheFile.h"
#include "ads/storage/FileManager.h"
#include "ads/storage/nrbf/CacheSchema.h"

namespace {

constexpr std::size_t kAds = 100;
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

const CacheObject& catalogue() {
    static const CacheObject ads = [] {
        std::vector<OrbelLocalAd> list;
        for (std::size_t i = 0; i < kAds; ++i) {
            const std::string id = "ad-" + std::to_string(i);
            list.emplace_back(id, "https://store.example/app?id=" + id, 3, 1 + static_cast<int>(i % 5), 320, 50, 0.1f,
                              image(2 * i), image(2 * i + 1), i % 2 ? "" : "http://wifi.example/" + id);
        }
        return CacheObject(std::move(list));
    }();
    return ads;
}

const std::vector<std::uint8_t>& encoded() {
    static const std::vector<std::uint8_t> bytes = nrbf::encodeCache(catalogue());
    return bytes;
}

const std::filesystem::path& cacheFile() {
    static const std::filesystem::path path = [] {
        auto file = std::filesystem::temp_directory_path() / ("skx-nrbf-bench-" + std::to_string(::getpid()) + ".dat");
        CacheFile::writeAtomically(file, encoded());
        return file;
    }();
    return path;
}

void setBytes(benchmark::State& state) {
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * encoded().size()));
}

void BM_Encode(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(nrbf::encodeCache(catalogue()));
    setBytes(state);
}

void BM_Decode(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(nrbf::decodeCache(encoded()));
    setBytes(state);
}

void BM_LoadObject(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(FileManager::LoadObjectAt(cacheFile()));
    setBytes(state);
}

void BM_PlainRead(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(CacheFile::read(cacheFile(), nrbf::kMaxFileBytes));
    setBytes(state);
}

}  // namespace

BENCHMARK(BM_Encode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Decode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadObject)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainRead)->Unit(benchmark::kMillisecond);
