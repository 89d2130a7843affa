/*
 * Plays clips by id through one of two backends behind the Audio interface. A clip must be loaded
 * first, since play ignores an id that load did not hand out. The silent backend records plays
 * even while paused, whereas the mixer backend drops those that arrive during a pause. Both apply
 * the master volume at the moment of play, so a later change leaves sounds already started as they
 * are.
 */
#include "platform/audio/Audio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cstring>
#include <map>

#include "platform/Log.h"

namespace platform {
namespace {

class SilentAudio : public Audio {
public:
    SoundId load(const std::string& name, const Pcm&) override {
        names_.push_back(name);
        // The size after the push serves as the id, so the first clip gets 1 and 0 stays free to
        // mean none.
        return static_cast<SoundId>(names_.size());
    }
    void play(SoundId sound, float volume) override {
        if (sound <= 0 || sound > static_cast<SoundId>(names_.size())) return;
        Play play{sound, names_[static_cast<std::size_t>(sound - 1)], volume * master_};
        // A ring of the last plays: once full, each play takes the oldest one's place.
        if (recent_.size() < kRecentPlays) {
            recent_.push_back(std::move(play));
        } else {
            // count_ is still the number of earlier plays here: with 256 kept, the 257th play goes
            // to slot 0, where the oldest one is.
            recent_[static_cast<std::size_t>(count_ % kRecentPlays)] = std::move(play);
        }
        ++count_;
    }
    void setMasterVolume(float volume) override { master_ = std::clamp(volume, 0.0f, 1.0f); }
    float masterVolume() const override { return master_; }
    void setPaused(bool paused) override { paused_ = paused; }
    bool paused() const override { return paused_; }
    std::uint64_t playCount() const override { return count_; }
    std::vector<Play> recentPlays() const override {
        if (recent_.size() < kRecentPlays) return recent_;
        // The next slot to be overwritten holds the oldest play. After 258 plays that is slot 2,
        // so slots 2 to 255 come first and then 0 and 1.
        const auto oldest = static_cast<std::ptrdiff_t>(count_ % kRecentPlays);
        std::vector<Play> ordered(recent_.begin() + oldest, recent_.end());
        ordered.insert(ordered.end(), recent_.begin(), recent_.begin() + oldest);
        return ordered;
    }

private:
    std::vector<std::string> names_;
    std::vector<Play> recent_;
    std::uint64_t count_ = 0;
    float master_ = 1;
    bool paused_ = false;
};

class MixerAudio : public Audio {
public:
    ~MixerAudio() override {
        // Channels stop before their chunks are freed, and the chunks are freed before the mixer
        // closes.
        Mix_HaltChannel(-1);
        for (auto& [id, chunk] : chunks_) Mix_FreeChunk(chunk.chunk);
        Mix_CloseAudio();
    }
    SoundId load(const std::string&, const Pcm& pcm) override {
        // The mixer was opened at 22050 Hz mono S16; clips are made at that rate.
        Chunk c;
        c.bytes.resize(pcm.samples.size() * sizeof(std::int16_t));
        std::memcpy(c.bytes.data(), pcm.samples.data(), c.bytes.size());
        // The mixer chunk points into these bytes rather than copying them, so they must live as
        // long as it does. Moving the Chunk into the map keeps the vector's buffer, and with it
        // the pointer, valid.
        c.chunk = Mix_QuickLoad_RAW(c.bytes.data(), static_cast<Uint32>(c.bytes.size()));
        if (c.chunk == nullptr) return 0;
        SoundId id = next_++;
        chunks_[id] = std::move(c);
        return id;
    }
    void play(SoundId sound, float volume) override {
        auto it = chunks_.find(sound);
        if (it == chunks_.end() || paused_) return;
        // Channel -1 asks for any free channel. When all are busy the result is negative and this
        // play is dropped.
        int channel = Mix_PlayChannel(-1, it->second.chunk, 0);
        // The volume belongs to the channel, which is known only after the play call. A volume of
        // 0.5 with a master of 0.5 gives 0.25 of 128, so 32.
        if (channel >= 0) Mix_Volume(channel, static_cast<int>(std::clamp(volume * master_, 0.0f, 1.0f) * MIX_MAX_VOLUME));
    }
    void setMasterVolume(float volume) override { master_ = std::clamp(volume, 0.0f, 1.0f); }
    float masterVolume() const override { return master_; }
    void setPaused(bool paused) override {
        paused_ = paused;
        if (paused) {
            Mix_Pause(-1);
        } else {
            Mix_Resume(-1);
        }
    }
    bool paused() const override { return paused_; }
    std::uint64_t playCount() const override { return 0; }
    std::vector<Play> recentPlays() const override { return {}; }

private:
    struct Chunk {
        std::vector<Uint8> bytes;
        Mix_Chunk* chunk = nullptr;
    };
    std::map<SoundId, Chunk> chunks_;
    SoundId next_ = 1;
    float master_ = 1;
    bool paused_ = false;
};

}  // namespace

std::unique_ptr<Audio> makeSilentAudio() { return std::make_unique<SilentAudio>(); }

std::unique_ptr<Audio> makeMixerAudio() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0 || Mix_OpenAudio(22050, AUDIO_S16SYS, 1, 512) != 0) {
        Log::warning("platform", std::string("no audio device; playing silently: ") + Mix_GetError());
        return makeSilentAudio();
    }
    Mix_AllocateChannels(32);
    return std::make_unique<MixerAudio>();
}

}  // namespace platform
