#pragma once
// Re-applies the master volume to the crawler's sounds, the one kind of sound that follows
// the slider while it plays (every other sound takes the volume when it is created).
#include "engine/scene/Component.h"

namespace game {

class CrawlerVolume : public engine::ComponentOf<CrawlerVolume> {
public:
    float defaultVolume = 0.5f;  // the authored volume of the crawler's sounds

    // Every sound source on an object tagged "Machine" or below it: defaultVolume × "volume"
    // (× 1 while no volume is stored, the authored level).
    void applyVolume();
};

}  // namespace game
