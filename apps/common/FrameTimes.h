#pragma once
// --frame-times: one JSON line per frame with the main thread's CPU time for the frame (the
// engine's frame, and in the window its drawing and present) and the phase of the game the
// frame belongs to, for scripts/frame-histogram.sh.
#include <time.h>

#include <cstdint>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

namespace app {

// CPU time of the calling thread, in microseconds.
inline double threadCpuMicros() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e6 + double(t.tv_nsec) / 1e3;
}

// "title", "play", "offer" (the continue offer), "interstitial up" or "game over", from the
// engine's observable state.
inline std::string framePhase(const nlohmann::json& state) {
    const nlohmann::json* ads = state.contains("ads") ? &state["ads"] : nullptr;
    if (ads != nullptr && ads->value("interstitialUp", false)) return "interstitial up";
    if (state.contains("frontend") && state["frontend"].contains("continue") && !state["frontend"]["continue"].is_null()) {
        return "offer";
    }
    if (!state.contains("controller") || !state["controller"].is_object()) return "title";
    return state["controller"].value("GameOver", false) ? "game over" : "play";
}

class FrameTimes {
public:
    explicit FrameTimes(const std::string& file) {
        if (!file.empty()) out_.open(file, std::ios::trunc);
    }
    bool wanted() const { return out_.is_open(); }
    bool failed() const { return !out_; }

    void begin() { start_ = threadCpuMicros(); }
    // Ends the frame's measure; the phase is read after it, outside what is measured.
    void end(std::uint64_t frame, const nlohmann::json& state) {
        const double micros = threadCpuMicros() - start_;
        out_ << nlohmann::json{{"frame", frame}, {"cpuMicros", micros}, {"phase", framePhase(state)}}.dump() << "\n";
    }

private:
    std::ofstream out_;
    double start_ = 0;
};

}  // namespace app
