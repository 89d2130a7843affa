// Cost of turning image bytes away: a 224-byte JPEG that declares 60000 x 60000 pixels, next to
// the decode of a real 2800 x 400 banner sheet. Peak resident memory is the process's, so run
// one benchmark per process (--benchmark_filter) to read it for that case alone.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/Image.h"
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

void decode(benchmark::State& state, const std::string& path) {
    const std::vector<std::uint8_t> bytes = readBytes(path);
    platform::Log::Sink previous = platform::Log::setSink([](platform::LogLevel, std::string_view) {});
    for (auto _ : state) benchmark::DoNotOptimize(platform::decodeImage(bytes, path));
    platform::Log::setSink(previous);
    state.counters["bytes"] = static_cast<double>(bytes.size());
    state.counters["peak_rss_MiB"] = peakResidentMiB();
}

void BM_RefuseHugeJpeg(benchmark::State& state) { decode(state, SKX_FIXTURES "/images/huge-60000x60000.jpg"); }
BENCHMARK(BM_RefuseHugeJpeg)->Unit(benchmark::kMicrosecond);

void BM_DecodeBannerSheet(benchmark::State& state) {
    decode(state, SKX_SOURCE_ASSETS "/adserver/images/banner-skitterax-sheet.png");
}
BENCHMARK(BM_DecodeBannerSheet)->Unit(benchmark::kMillisecond);

}  // namespace
