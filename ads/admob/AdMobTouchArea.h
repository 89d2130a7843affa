#pragma once
// Where the network SDK's ads take touches, as the UI dispatcher sees it: a touch that
// begins on the area belongs to the ad and never reaches the game or the UI below; its
// position goes to `touched` at once (the SDK acts on a touch's start). On a layer's own
// object the area is the whole screen (a full-screen ad), on an element its rectangle (a
// banner). Draws nothing.
#include <functional>
#include <memory>

#include "engine/Math.h"
#include "engine/ui/Selectable.h"

namespace orbel {

class AdMobTouchArea : public ui::Selectable {
public:
    // `pixels`: origin bottom left.
    std::function<void(engine::Vec2 pixels)> touched;

    std::unique_ptr<engine::Component> clone() const override { return std::make_unique<AdMobTouchArea>(*this); }

protected:
    void onPointerDown(engine::Vec2 pixels) override {
        if (touched) touched(pixels);
    }
};

}  // namespace orbel
