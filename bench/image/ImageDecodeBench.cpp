// Cost of turning image bytes away: a 224-byte JPEG that declares 60000 x 60000 pixels and a
// progressive JPEG of 10,000 scans, next to the decode of a real 2800 x 400 banner sheet. Peak resident memory is the process's, so run
// one benchmark per process (--benchmark_filter) to read it for that case alone.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/video/Image.h"
#include "platform/Log.h"

namespace {

std::vector<std::uint8_t> readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

double peakResidentMiB() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

// A grey progressive JPEG of one DC scan and then `scans - 1` empty AC scans of ten bytes each,
// as scripts/make-jpeg-scans.py writes them: each scan costs a walk over the whole picture.
std::vector<std::uint8_t> manyScanJpeg(int width, int height, int scans) {
    std::vector<std::uint8_t> b = {0xff, 0xd8, 0xff, 0xdb, 0x00, 0x43, 0x00};
    b.insert(b.end(), 64, 1);
    const auto h = static_cast<std::uint8_t>(height >> 8), hl = static_cast<std::uint8_t>(height & 0xff);
    const auto w = static_cast<std::uint8_t>(width >> 8), wl = static_cast<std::uint8_t>(width & 0xff);
    b.insert(b.end(), {0xff, 0xc2, 0x00, 0x0b, 0x08, h, hl, w, wl, 1, 1, 0x11, 0});
    for (std::uint8_t table : {0x00, 0x10}) {
        b.insert(b.end(), {0xff, 0xc4, 0x00, 0x14, table, 1});
        b.insert(b.end(), 16, 0);
    }
    b.insert(b.end(), {0xff, 0xda, 0x00, 0x08, 1, 1, 0, 0, 0, 0});
    const std::size_t blocks = static_cast<std::size_t>((width + 7) / 8) * ((height + 7) / 8);
    b.insert(b.end(), blocks / 8, 0);
    if (blocks % 8 != 0) b.push_back(0x7f);
    for (int i = 1; i < scans; ++i) b.insert(b.end(), {0xff, 0xda, 0x00, 0x08, 1, 1, 0, 1, 0x3f, 0});
    b.insert(b.end(), {0xff, 0xd9});
    return b;
}

void decodeBytes(benchmark::State& state, const std::vector<std::uint8_t>& bytes, const std::string& path) {
    platform::Log::Sink previous = platform::Log::setSink([](platform::LogLevel, std::string_view) {});
    for (auto _ : state) benchmark::DoNotOptimize(platform::decodeImage(bytes, path));
    platform::Log::setSink(previous);
    state.counters["bytes"] = static_cast<double>(bytes.size());
    state.counters["peak_rss_MiB"] = peakResidentMiB();
}

void decode(benchmark::State& state, const std::string& path) { decodeBytes(state, readBytes(path), path); }

void BM_RefuseHugeJpeg(benchmark::State& state) { decode(state, SKX_FIXTURES "/images/huge-60000x60000.jpg"); }
BENCHMARK(BM_RefuseHugeJpeg)->Unit(benchmark::kMicrosecond);

void BM_DecodeBannerSheet(benchmark::State& state) {
    decode(state, SKX_SOURCE_ASSETS "/adserver/images/banner-skitterax-sheet.png");
}
BENCHMARK(BM_DecodeBannerSheet)->Unit(benchmark::kMillisecond);

// 10,000 scans of a 1024 x 1024 picture in 100 KB: refused after the scan limit.
void BM_RefuseManyScanJpeg(benchmark::State& state) {
    decodeBytes(state, manyScanJpeg(1024, 1024, 10000), "many-scans.jpg");
}
BENCHMARK(BM_RefuseManyScanJpeg)->Unit(benchmark::kMillisecond);

}  // namespace
