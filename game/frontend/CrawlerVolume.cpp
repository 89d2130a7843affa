/*
 * Walks the object tree under each crawler machine and sets the volume of the sound sources found
 * there.
 */
#include "game/frontend/CrawlerVolume.h"

#include "engine/audio/AudioSource.h"
#include "engine/scene/Object.h"
#include "engine/scene/Scene.h"
#include "game/playfield/GamePrefs.h"
#include "game/playfield/SceneVocabulary.h"

namespace game {
namespace {

void setVolumeBelow(engine::Object& o, float volume) {
    for (const auto& component : o.components()) {
        if (auto* source = dynamic_cast<engine::AudioSource*>(component.get())) source->volume = volume;
    }
    for (engine::Object* child : o.children()) setVolumeBelow(*child, volume);
}

}  // namespace

void CrawlerVolume::applyVolume() {
    // Computed from defaultVolume, not from the sources' current volume, so repeated calls do not
    // compound: a stored 0.4 gives 0.5 × 0.4 = 0.2 each time.
    const float volume = defaultVolume * storedVolume(prefs()).value_or(1.0f);
    for (engine::Object* machine : scene().findAllWithTag(tags::Machine)) setVolumeBelow(*machine, volume);
}

}  // namespace game
