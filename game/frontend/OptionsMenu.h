#pragma once
// The options panel: the master-volume slider (MasterVolume, CrawlerVolume) and the auto-fire
// toggle (AutoFireToggle), with two buttons that close it.
#include "engine/scene/Component.h"
#include "engine/scene/ObjectRef.h"

namespace game {

class OptionsMenu : public engine::ComponentOf<OptionsMenu> {
public:
    engine::ObjectRef cameraObject;  // "Main Camera"

    void start() override;
    // Both close the panel.
    void back();
    void resume();
};

}  // namespace game
