#pragma once
// Plays one sound clip (by name from the SoundLibrary) at its volume.
#include <string>

#include "engine/scene/Component.h"

namespace engine {

class AudioSource : public ComponentOf<AudioSource> {
public:
    AudioSource() = default;
    explicit AudioSource(std::string clipName, float vol = 1) : clip(std::move(clipName)), volume(vol) {}

    std::string clip;
    float volume = 1;
    bool mute = false;

    void play();
};

}  // namespace engine
