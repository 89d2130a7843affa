#pragma once
// The master-volume slider of the options panel: keeps the preference "volume" and the
// slider in step. The first opening stores the slider's own value; after that the slider
// starts at the stored value, and every move is stored in the frame it happens.
#include <string>

#include "engine/scene/Component.h"
#include "engine/scene/ObjectRef.h"

namespace game {

class MasterVolume : public engine::ComponentOf<MasterVolume> {
public:
    float volume = 1;          // the slider's last known value
    engine::ObjectRef slider;  // the slider, found by name below the panel
    std::string sliderName = "VolumeSlider";

    void start() override;
    void update() override { storeIfMoved(); }
    // Stores the slider's value when it moved since last seen. Also called by the slider's
    // change handler, so that what follows in that handler reads the new value.
    void storeIfMoved();
};

}  // namespace game
