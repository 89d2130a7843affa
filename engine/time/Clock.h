#pragma once
// The engine's clocks, sampled once per frame. Counted internally in integer nanoseconds
// so fixed steps never drift; game code reads float seconds.
#include <cstdint>

namespace engine {

class Clock {
public:
    // Game clock (scaled): seconds since the application started. Inside a fixed step it
    // reads the fixed-step time, so movers see evenly spaced times.
    float time() const { return seconds(inFixedStep_ ? fixedNs_ : gameNs_); }
    // Seconds since the current scene was loaded (same fixed-step rule).
    float sceneTime() const { return seconds((inFixedStep_ ? fixedNs_ : gameNs_) - sceneStartNs_); }
    // Unscaled seconds since start; ignores time scale and pause.
    float realtime() const { return seconds(realNs_); }
    // Frame duration (scaled); inside a fixed step, the fixed step duration.
    float deltaTime() const { return seconds(inFixedStep_ ? fixedStepNs_ : frameNs_); }
    float unscaledDeltaTime() const { return seconds(realFrameNs_); }
    float fixedDeltaTime() const { return seconds(fixedStepNs_); }
    std::uint64_t frameCount() const { return frame_; }
    // How far (0..1 of a fixed step) the game clock has run past the last fixed step:
    // where between their last two steps fixed-step movers are drawn.
    float stepFraction() const;
    bool inFixedStep() const { return inFixedStep_; }
    float timeScale() const { return timeScale_; }

    double gameSecondsExact() const { return static_cast<double>(gameNs_) * 1e-9; }
    double realSecondsExact() const { return static_cast<double>(realNs_) * 1e-9; }
    // The scene clock in double precision, for rules that add up many short frames.
    double sceneSecondsExact() const {
        return static_cast<double>((inFixedStep_ ? fixedNs_ : gameNs_) - sceneStartNs_) * 1e-9;
    }

    void setTimeScale(float scale) { timeScale_ = scale < 0 ? 0 : scale; }
    void setFixedDeltaTime(float seconds);
    // Frames longer than this count as this long (a stall must not run hundreds of steps).
    void setMaximumDeltaTime(float seconds);

    // --- Driven by Engine. ---
    void beginFrame(double realSeconds);
    // A microsecond of slack absorbs the rounding of frame durations such as 1/144 s to
    // whole nanoseconds, so 144 frames of 1/144 s hold exactly 50 steps of 0.02 s.
    bool fixedStepDue() const { return fixedNs_ + fixedStepNs_ <= gameNs_ + 1000; }
    void enterFixedStep() {
        fixedNs_ += fixedStepNs_;
        inFixedStep_ = true;
    }
    void exitFixedStep() { inFixedStep_ = false; }
    void markSceneLoaded() { sceneStartNs_ = gameNs_; }

private:
    static float seconds(std::int64_t ns) { return static_cast<float>(static_cast<double>(ns) * 1e-9); }

    std::int64_t gameNs_ = 0;
    std::int64_t realNs_ = 0;
    std::int64_t frameNs_ = 0;
    std::int64_t realFrameNs_ = 0;
    std::int64_t fixedNs_ = 0;
    std::int64_t fixedStepNs_ = 20'000'000;
    std::int64_t maxFrameNs_ = 333'333'333;
    std::int64_t sceneStartNs_ = 0;
    std::uint64_t frame_ = 0;
    float timeScale_ = 1;
    bool inFixedStep_ = false;
};

}  // namespace engine
