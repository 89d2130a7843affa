/*
 * Runs layout, touch handling and drawing over one shared pair of layer lists. Each full layout
 * rebuilds both lists from the scene, bottom first for layout and drawing and top first for
 * touches, then records the screen and structure version it was made for. Later calls compare
 * against that record to decide whether the layout can be reused.
 */
#include "engine/ui/UiSystem.h"

#include <algorithm>

#include "engine/scene/Object.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Dispatcher.h"
#include "engine/ui/Layer.h"
#include "engine/ui/Layout.h"
#include "engine/ui/UiDump.h"

namespace ui {

void UiSystem::collectLayers() {
    // The scene's list of layers, an object's first layer speaking for it, sorted by that
    // layer's order (read once per object) and then by creation order.
    ordered_.clear();
    const engine::Object* previous = nullptr;
    for (engine::Component* c : scene_.tracked(Layer::kind)) {
        engine::Object& o = c->object();
        // Only the previous entry is compared, so this relies on an object's layers standing next
        // to each other in the tracked list.
        if (&o == previous) continue;
        previous = &o;
        ordered_.push_back({static_cast<Layer*>(c)->sortOrder, &o});
    }
    // Creation order breaks ties, which keeps the result fixed: orders 5, 0, 0 with sequences 3,
    // 9, 4 come out as sequences 4, 9, 3.
    std::sort(ordered_.begin(), ordered_.end(), [](const Ordered& a, const Ordered& b) {
        if (a.sortOrder != b.sortOrder) return a.sortOrder < b.sortOrder;
        return a.object->sequence() < b.object->sequence();
    });
    bottomFirst_.clear();
    for (const Ordered& entry : ordered_) bottomFirst_.push_back(entry.object);
    topFirst_.assign(bottomFirst_.rbegin(), bottomFirst_.rend());
}

const std::vector<engine::Object*>& UiSystem::layOut() {
    collectLayers();
    for (engine::Object* layerObject : bottomFirst_) Layout::layOut(*layerObject, input_.screen());
    laidOut_ = true;
    laidOutScreen_ = input_.screen();
    laidOutVersion_ = scene_.structureVersion();
    return bottomFirst_;
}

void UiSystem::layOutIfChanged() {
    const engine::ScreenInfo& screen = input_.screen();
    // laidOut_ forces the first layout, when the recorded screen and version are still only
    // defaults.
    bool same = laidOut_ && laidOutVersion_ == scene_.structureVersion() && laidOutScreen_.width == screen.width &&
                laidOutScreen_.height == screen.height && laidOutScreen_.dpi == screen.dpi;
    if (!same) layOut();
}

nlohmann::json UiSystem::describe() {
    // Lays out unconditionally, so the dump does not depend on the change check.
    nlohmann::json d = UiDump::describe(layOut());
    const engine::ScreenInfo& screen = input_.screen();
    d["screen"] = {{"width", screen.width}, {"height", screen.height}, {"dpi", screen.dpi}};
    return d;
}

void UiSystem::takeTouches(engine::InputSnapshot& snapshot) {
    Dispatcher* dispatcher = Dispatcher::find(scene_);
    if (dispatcher == nullptr || snapshot.touches.empty()) {
        // With no touch to test, an unchanged layout can be reused.
        layOutIfChanged();
        return;
    }
    // Taps are tested against rectangles that are current right now.
    layOut();
    dispatcher->take(snapshot, topFirst_);
}

void UiSystem::deliverTouches() {
    // Looked up anew on each call, so no dispatcher pointer is held between taking and delivering.
    if (Dispatcher* dispatcher = Dispatcher::find(scene_)) dispatcher->deliver();
}

void UiSystem::draw(platform::Renderer& renderer) {
    layOutIfChanged();
    painter_.draw(bottomFirst_, renderer, input_.screen().height);
}

}  // namespace ui
