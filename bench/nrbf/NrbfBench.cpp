// Cache-file speed on a large house-ad catalogue: 100 ads with two 200 KiB images each.
// Encoding and decoding work on memory; LoadObject adds the file read; PlainRead is the
// same file read from the page cache, the yardstick for the decoder (aim: within 2x).
// DumpJson is orbel-cache's dump of a file holding one 32 MiB Boolean array; its counter
// peak_rss_MiB is the process's peak resident memory after it (aim: a small multiple of the
// file, the JSON being streamed, not built).
#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <unistd.h>

#include <ostream>
#include <streambuf>

#include <filesystem>

#include "ads/storage/CacheCodec.h"
#include "ads/storage/CacheFile.h"
#include "ads/storage/FileManager.h"
#include "ads/storage/nrbf/CacheSchema.h"
#include "ads/storage/nrbf/NrbfJson.h"
#include "ads/storage/nrbf/NrbfReader.h"

using namespace orbel;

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

// Counts what is written and keeps none of it.
class CountingBuffer : public std::streambuf {
public:
    std::size_t count = 0;

protected:
    int_type overflow(int_type c) override {
        ++count;
        return c;
    }
    std::streamsize xsputn(const char*, std::streamsize n) override {
        count += static_cast<std::size_t>(n);
        return n;
    }
};

std::vector<std::uint8_t> booleanArrayFile(std::size_t items) {
    std::vector<std::uint8_t> bytes{0x00, 1, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 1, 0, 0, 0, 0, 0, 0, 0};
    const auto length = static_cast<std::uint32_t>(items);
    bytes.insert(bytes.end(), {0x0F, 1, 0, 0, 0});
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<std::uint8_t>(length >> (8 * i)));
    bytes.push_back(0x01);  // Boolean
    for (std::size_t i = 0; i < items; ++i) bytes.push_back(static_cast<std::uint8_t>(i % 3 == 0));
    bytes.push_back(0x0B);
    return bytes;
}

void BM_DumpJson(benchmark::State& state) {
    const std::vector<std::uint8_t> file = booleanArrayFile(std::size_t{32} << 20);
    std::size_t written = 0;
    for (auto _ : state) {
        CountingBuffer buffer;
        std::ostream out(&buffer);
        nrbf::writeTreeJson(nrbf::NrbfReader::decode(file), {}, out);
        written = buffer.count;
    }
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    state.counters["json_MiB"] = static_cast<double>(written) / (1 << 20);
    state.counters["peak_rss_MiB"] = static_cast<double>(usage.ru_maxrss) / 1024;
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * file.size()));
}

}  // namespace

BENCHMARK(BM_DumpJson)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_Encode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Decode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadObject)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainRead)->Unit(benchmark::kMillisecond);
