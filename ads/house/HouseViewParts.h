#pragma once
// Building blocks both house-ad views are made of: their events, the overlay layer each
// builds, elements made in code, the solid-colour texture, the scene's input dispatcher and
// the check of the seconds-per-frame value.
#include <memory>
#include <string>
#include <vector>

#include "ads/house/HouseAdViews.h"
#include "engine/Math.h"

namespace engine {
class Object;
class Scene;
}  // namespace engine

namespace ui {
class Texture;
}

namespace orbel {

// A view event with one argument, the ad's Ad_Id: an ordered list of callbacks, raised only
// when it has any. Callbacks may destroy the view; the list is copied before it runs.
class HouseViewEvent {
public:
    void Subscribe(HouseAdEvent callback) {
        if (callback) callbacks_.push_back(std::move(callback));
    }
    bool HasSubscribers() const { return !callbacks_.empty(); }
    void Raise(const NullableText& AD_ID) const;

private:
    std::vector<HouseAdEvent> callbacks_;
};

// A new 1×1 texture named "New Solid" whose pixel has COLOR.
std::shared_ptr<ui::Texture> GetSolidTexture(engine::Color COLOR);

// Makes NAME under PARENT with an overlay layer of SORT_ORDER, a scaler and hit testing.
engine::Object& CreateViewLayer(engine::Scene& scene, engine::Object& parent, const std::string& name, int SORT_ORDER);

// Makes NAME under PARENT with an element rectangle (pivot at the centre unless given).
engine::Object& CreateViewElement(engine::Scene& scene, engine::Object& parent, const std::string& name,
                                  engine::Vec2 anchor, engine::Vec2 anchoredPosition, engine::Vec2 size,
                                  engine::Vec2 pivot = {0.5f, 0.5f});

// Creates "EventSystem" with a dispatcher when the scene has no dispatcher yet.
void EnsureEventSystem(engine::Scene& scene);

// Seconds per frame the views wait: FrameDelay's rule for BANNER_DELAY, with one warning
// naming VIEW and the ad when the value does not play as given (0, negative, NaN, above 60).
float UsableDelay(float BANNER_DELAY, const char* VIEW, const NullableText& AD_ID);

}  // namespace orbel
