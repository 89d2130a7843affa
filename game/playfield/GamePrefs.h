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
// The best score, kept under "HighScore": the one place that reads and writes it. The HUD
// records every score through it; the controller, the continue offer and ship select read
// it. An entry that is not a non-negative int reads as 0, like a missing one, and stays as
// it is until a better score replaces it.
class BestScore {
public:
    explicit BestScore(engine::Preferences& prefs) : prefs_(prefs) {}

    // The stored best, 0 when there is none.
    int value() const { return stored().value_or(0); }
    // Whether `score` is the stored best (a missing or unusable entry matches no score).
    bool is(int score) const;
    // Stores 0 when no entry exists yet, so a fresh install shows and keeps a best of 0.
    // True when it stored.
    bool storeZeroWhenMissing();
    // Stores `score` when it beats the stored best. True when it stored.
    bool record(int score);

private:
    // "HighScore" when it is a non-negative int.
    std::optional<int> stored() const;

    engine::Preferences& prefs_;
};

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
