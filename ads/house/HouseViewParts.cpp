/*
 * Small helpers that assemble the scene objects of a house-ad view and carry its events. A view
 * gets a layer object from CreateViewLayer and hangs elements under it with CreateViewElement;
 * both return a reference to an object made by the scene.
 */
#include "ads/house/HouseViewParts.h"

#include "ads/vocabulary/FrameDelay.h"
#include "engine/scene/Object.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Dispatcher.h"
#include "engine/ui/Element.h"
#include "engine/ui/HitTesting.h"
#include "engine/ui/Layer.h"
#include "engine/ui/Scaler.h"
#include "engine/ui/Texture.h"
#include "platform/Log.h"

namespace orbel {

void HouseViewEvent::Raise(const NullableText& AD_ID) const {
    if (callbacks_.empty()) return;
    // Once the copy is made the loop touches no member, so a callback may destroy the owner of
    // this event or subscribe another callback, which then first runs at the next raise.
    const std::vector<HouseAdEvent> copy = callbacks_;
    for (const HouseAdEvent& callback : copy) callback(AD_ID);
}

std::shared_ptr<ui::Texture> GetSolidTexture(engine::Color COLOR) { return ui::Texture::solid(COLOR); }

engine::Object& CreateViewLayer(engine::Scene& scene, engine::Object& parent, const std::string& name, int SORT_ORDER) {
    engine::Object& layer = scene.create(name, &parent);
    layer.add<ui::Layer>().sortOrder = SORT_ORDER;
    layer.add<ui::Scaler>();
    layer.add<ui::HitTesting>();
    return layer;
}

engine::Object& CreateViewElement(engine::Scene& scene, engine::Object& parent, const std::string& name,
                                  engine::Vec2 anchor, engine::Vec2 anchoredPosition, engine::Vec2 size,
                                  engine::Vec2 pivot) {
    engine::Object& o = scene.create(name, &parent);
    auto& element = o.add<ui::Element>();
    element.anchor = anchor;
    element.pivot = pivot;
    element.anchoredPosition = anchoredPosition;
    element.size = size;
    return o;
}

void EnsureEventSystem(engine::Scene& scene) {
    // Makes repeated calls harmless: a second view finds the first one's dispatcher and adds none.
    if (ui::Dispatcher::find(scene) != nullptr) return;
    scene.create("EventSystem").add<ui::Dispatcher>();
}

float UsableDelay(float BANNER_DELAY, const char* VIEW, const NullableText& AD_ID) {
    const FrameDelay delay(BANNER_DELAY);
    if (delay.inRange()) return delay.seconds();
    // A delay of 75 gets the first wording. Zero, negative values and NaN get the second, since
    // NaN compares false with everything.
    const char* why = BANNER_DELAY > FrameDelay::kMaxSeconds ? " is more than 60 seconds; using "
                                                             : " is not a positive number of seconds; using ";
    platform::Log::warning("ads.house", std::string(VIEW) + " " + AD_ID.value_or("(no id)") + ": Banner_Delay " +
                           std::to_string(BANNER_DELAY) + why + std::to_string(delay.seconds()));
    return delay.seconds();
}

}  // namespace orbel
