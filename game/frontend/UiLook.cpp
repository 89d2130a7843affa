/*
 * Gives a layer a scaler based on the shared reference screen, with 0.5 as the even blend of both
 * ratios.
 */
#include "game/frontend/UiLook.h"

#include "engine/scene/Object.h"
#include "engine/ui/Scaler.h"

namespace game::look {

void scaleToReferenceScreen(engine::Object& layer) {
    auto& scaler = layer.add<ui::Scaler>();
    scaler.mode = ui::ScaleMode::ScaleWithScreenSize;
    scaler.referenceResolution = referenceScreen;
    scaler.matchWidthOrHeight = 0.5f;
}

}  // namespace game::look
