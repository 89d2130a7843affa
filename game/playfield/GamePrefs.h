#pragma once
// Checked reads of the game's preference keys. The store may hold anything a user or a
// crash left there: a value of the wrong type or out of its range reads as absent.
#include <optional>
#include <string>

#include "engine/storage/Preferences.h"

namespace engine {
class AudioSource;
}

namespace game {

// "volume": a finite float in [0, 1].
std::optional<float> storedVolume(const engine::Preferences& prefs);
// "Ship": an int in [0, shipCount).
std::optional<int> storedShip(const engine::Preferences& prefs);
// "HighScore": a non-negative int.
std::optional<int> storedHighScore(const engine::Preferences& prefs);

// Scales a freshly created sound source by the stored master volume, when there is one.
void applyMasterVolume(engine::AudioSource* source, const engine::Preferences& prefs);

// Flushes the store for scripts that ask for a flush every frame. The store itself writes
// only when a value changed and holds back retries after a failed write, so a frame that
// changed nothing costs nothing.
class PrefsFlusher {
public:
    void flush(engine::Preferences& prefs) { prefs.flush(); }
};

}  // namespace game
