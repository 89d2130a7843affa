#pragma once
// Sound output: clips made from PCM once, played by id with a volume. The SDL_mixer
// backend plays them; the silent twin only notes what was played (tests, headless): a count
// and the last kRecentPlays plays, so that a run of any length holds the same memory.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform {

using SoundId = int;  // 0 = none

struct Pcm {
    int sampleRate = 22050;
    std::vector<std::int16_t> samples;  // mono
};

class Audio {
public:
    struct Play {
        SoundId sound;
        std::string name;
        float volume;
    };

    virtual ~Audio() = default;
    virtual SoundId load(const std::string& name, const Pcm& pcm) = 0;
    virtual void play(SoundId sound, float volume) = 0;
    // Overall volume factor 0..1 applied to every play.
    virtual void setMasterVolume(float volume) = 0;
    virtual float masterVolume() const = 0;
    // Holds every sound where it is (the game is paused) or lets them play on.
    virtual void setPaused(bool paused) = 0;
    virtual bool paused() const = 0;
    static constexpr std::size_t kRecentPlays = 256;

    // Plays so far (real backends count none).
    virtual std::uint64_t playCount() const = 0;
    // The last kRecentPlays plays at most, oldest first (real backends keep none).
    virtual std::vector<Play> recentPlays() const = 0;
};

std::unique_ptr<Audio> makeSilentAudio();
// SDL_mixer output; falls back to the silent twin (with a log line) when no device opens.
std::unique_ptr<Audio> makeMixerAudio();

}  // namespace platform
