// One frame of the title loop, which asks for a preference flush every frame: with the
// store held in memory, and with a preferences file of about 1 MiB made of one long text
// value or of some 30,000 small entries.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "engine/Engine.h"
#include "engine/storage/Preferences.h"
#include "game/scene/Scenes.h"

namespace {

namespace fs = std::filesystem;

enum class Store { InMemory, OneLongText, ManyEntries };

constexpr std::size_t storeBytes = 1u << 20;

fs::path writeStore(const fs::path& folder, Store shape) {
    fs::path file = folder / "prefs.json";
    engine::Preferences prefs(file);
    if (shape == Store::OneLongText) {
        prefs.setString("notes", std::string(storeBytes, 'x'));
    } else {
        // An entry takes about 35 bytes in the file; check the size once per thousand.
        for (int k = 0; prefs.serialize().size() < storeBytes; k += 1000) {
            for (int i = k; i < k + 1000; ++i) prefs.setInt("key" + std::to_string(i), i);
        }
    }
    prefs.flush();
    return file;
}

void TitleFrame(benchmark::State& state, Store shape) {
    fs::path folder = fs::temp_directory_path() / ("skx-bench-prefs-" + std::to_string(::getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    fs::path file = shape == Store::InMemory ? fs::path() : writeStore(folder, shape);
    {
        engine::Engine engine{{}, file, 9};
        game::registerScenes(engine, {});
        engine.loadScene(game::gameSceneIndex);
        for (int i = 0; i < 10; ++i) engine.frame(0.02, {});
        for (auto _ : state) engine.frame(0.02, {});
        state.counters["file_bytes"] = file.empty() ? 0.0 : static_cast<double>(fs::file_size(file));
    }
    fs::remove_all(folder);
}
BENCHMARK_CAPTURE(TitleFrame, in_memory, Store::InMemory)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK_CAPTURE(TitleFrame, one_long_text_1MiB, Store::OneLongText)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK_CAPTURE(TitleFrame, many_entries_1MiB, Store::ManyEntries)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
