/*
 * Turns JSON sound descriptions into 16-bit samples and registers each clip under its file name
 * without the extension. loadFolder() takes every file through reading, parsing and synthesize();
 * the first step to fail fills `error`, and that file is logged and skipped while the rest still
 * load. get() answers from the ids stored on the way, so names resolve only after loading.
 */
#include "engine/audio/SoundLibrary.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "platform/files/Files.h"
#include "platform/files/JsonParse.h"
#include "platform/Log.h"

namespace engine {
namespace {

constexpr int kRate = 22050;
constexpr double kMaxSeconds = 5.0;
// A sound file lists a handful of segments; a larger file is no sound asset.
constexpr std::size_t kMaxSoundFileBytes = 64 * 1024;

// `phase` counts whole cycles, so only its fraction matters. A wave name that matches none of the
// tests gives noise, and only noise changes `noise`.
double waveAt(const std::string& wave, double phase, std::uint32_t& noise) {
    double p = phase - std::floor(phase);
    if (wave == "square") return p < 0.5 ? 1.0 : -1.0;
    if (wave == "triangle") return p < 0.5 ? 4 * p - 1 : 3 - 4 * p;
    if (wave == "saw") return 2 * p - 1;
    if (wave == "sine") return std::sin(2 * std::numbers::pi * p);
    noise = noise * 1664525u + 1013904223u;  // fixed-seed noise: clips are the same every run
    return static_cast<double>(noise >> 8) / static_cast<double>(1u << 23) - 1.0;
}

}  // namespace

std::optional<platform::Pcm> SoundLibrary::synthesize(const nlohmann::json& d, std::string& error) {
    if (!d.is_object() || !d.contains("segments") || !d["segments"].is_array()) {
        error = "expected an object with a \"segments\" array";
        return std::nullopt;
    }
    double volume = d.value("volume", 0.5);
    platform::Pcm pcm;
    pcm.sampleRate = kRate;
    // Set afresh for each clip but carried across its segments, so a clip does not depend on those
    // built before it.
    std::uint32_t noise = 12345;
    double total = 0;
    for (const auto& seg : d["segments"]) {
        if (!seg.is_object() || !seg.contains("seconds") || !seg["seconds"].is_number()) {
            error = "every segment needs \"seconds\"";
            return std::nullopt;
        }
        std::string wave = seg.value("wave", "square");
        double from = seg.value("from", 440.0), to = seg.value("to", from);
        double seconds = seg["seconds"].get<double>();
        total += seconds;
        // Tested on the running total before the segment's samples are made, so an overlong
        // description is refused before it takes up memory.
        if (seconds < 0 || total > kMaxSeconds) {
            error = "clip longer than 5 s or negative segment";
            return std::nullopt;
        }
        int n = static_cast<int>(seconds * kRate);
        double phase = 0;
        for (int i = 0; i < n; ++i) {
            // Runs from 0 at the first sample to 1 at the last; max() avoids dividing by zero in a
            // segment of one sample.
            double t = static_cast<double>(i) / std::max(n - 1, 1);
            double freq = from + (to - from) * t;
            // Adding up the phase step by step keeps the wave unbroken while the frequency slides.
            phase += freq / kRate;
            // Fades in over the first 40 samples and out over the last eighth, so that segment
            // ends do not click: at t = 0.95 the fade-out factor is 0.4.
            double envelope = std::min(1.0, (1.0 - t) * 8.0) * std::min(1.0, i / 40.0);
            double sample = waveAt(wave, phase, noise) * envelope * volume;
            // Clamped before scaling, so a volume above 1 flattens the peaks instead of
            // overflowing 16 bits.
            pcm.samples.push_back(static_cast<std::int16_t>(std::clamp(sample, -1.0, 1.0) * 32000));
        }
    }
    return pcm;
}

void SoundLibrary::loadFolder(const std::filesystem::path& folder) {
    std::error_code ec;
    if (!std::filesystem::is_directory(folder, ec)) return;
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
        if (entry.path().extension() == ".json") files.push_back(entry.path());
    }
    // Directory order is unspecified; sorting makes the sounds load in the same order each time.
    std::sort(files.begin(), files.end());
    for (const auto& file : files) {
        std::string error;
        std::optional<std::string> text = platform::readTextFile(file, kMaxSoundFileBytes, error);
        std::optional<nlohmann::json> doc;
        if (text) doc = platform::parseJson(*text, error);
        std::optional<platform::Pcm> pcm;
        if (doc) pcm = synthesize(*doc, error);
        if (!pcm) {
            platform::Log::error("engine", "sounds: " + file.filename().string() + " skipped: " + error);
            continue;
        }
        std::string name = file.stem().string();
        sounds_[name] = audio_.load(name, *pcm);
    }
}

platform::SoundId SoundLibrary::get(const std::string& name) const {
    auto it = sounds_.find(name);
    return it != sounds_.end() ? it->second : 0;
}

}  // namespace engine
