/*
 * Filters stored values on reading, so callers get either a usable value or none, and writes the
 * best score only when it rises or has no entry.
 */
#include "game/playfield/GamePrefs.h"

#include <cmath>

#include "engine/audio/AudioSource.h"
#include "game/playfield/SceneVocabulary.h"

namespace game {

std::optional<float> storedVolume(const engine::Preferences& prefs) {
    std::optional<float> v = prefs.floatValue(prefkeys::Volume);
    // NaN fails both range comparisons, so only the isfinite test turns it away.
    if (!v || !std::isfinite(*v) || *v < 0.0f || *v > 1.0f) return std::nullopt;
    return v;
}

std::optional<int> storedShip(const engine::Preferences& prefs) {
    std::optional<int> v = prefs.intValue(prefkeys::Ship);
    if (!v || *v < 0 || *v >= shipCount) return std::nullopt;
    return v;
}

std::optional<int> BestScore::stored() const {
    std::optional<int> v = prefs_.intValue(prefkeys::HighScore);
    if (!v || *v < 0) return std::nullopt;
    return v;
}

bool BestScore::is(int score) const {
    std::optional<int> best = stored();
    return best && *best == score;
}

bool BestScore::storeZeroWhenMissing() {
    if (prefs_.hasKey(prefkeys::HighScore)) return false;
    prefs_.setInt(prefkeys::HighScore, 0);
    return true;
}

bool BestScore::record(int score) {
    // An unusable entry counts as 0 here: a score of 1 replaces it, a score of 0 does not.
    if (score <= value()) return false;
    prefs_.setInt(prefkeys::HighScore, score);
    return true;
}

void applyMasterVolume(engine::AudioSource* source, const engine::Preferences& prefs) {
    if (source == nullptr) return;
    // Multiplies, so call it once per source: 0.8 at volume 0.5 becomes 0.4, a second call makes
    // 0.2.
    if (std::optional<float> v = storedVolume(prefs)) source->volume *= *v;
}

}  // namespace game
