#include "game/frontend/MasterVolume.h"

#include <optional>

#include "engine/scene/Object.h"
#include "engine/storage/Preferences.h"
#include "engine/ui/Slider.h"
#include "game/playfield/GamePrefs.h"
#include "game/playfield/SceneVocabulary.h"

namespace game {

void MasterVolume::start() {
    slider = engine::ObjectRef(ui::findDescendant(object(), sliderName));
    // A stored value of the wrong type or out of range counts as none and is replaced.
    std::optional<float> stored = storedVolume(prefs());
    if (!stored) {
        prefs().setFloat(prefkeys::Volume, volume);
    } else if (*stored != volume) {
        volume = *stored;
    }
    if (auto* s = slider.get<ui::Slider>()) s->setValue(volume, false);
}

void MasterVolume::storeIfMoved() {
    const auto* s = slider.get<ui::Slider>();
    if (s == nullptr || s->value() == volume) return;
    volume = s->value();
    prefs().setFloat(prefkeys::Volume, volume);
}

}  // namespace game
