/*
 * Looks the clip up by name at each play; id 0 stays silent.
 */
#include "engine/audio/AudioSource.h"

#include "engine/Engine.h"

namespace engine {

void AudioSource::play() {
    if (mute || clip.empty()) return;
    Engine& e = engine();
    platform::SoundId id = e.sounds().get(clip);
    if (id != 0) e.audio().play(id, volume);
}

}  // namespace engine
