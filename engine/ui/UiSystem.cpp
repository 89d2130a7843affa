#include "engine/ui/UiSystem.h"

#include <algorithm>

#include "engine/Object.h"
#include "engine/Scene.h"
#include "engine/ui/Dispatcher.h"
#include "engine/ui/Layer.h"
#include "engine/ui/Layout.h"
#include "engine/ui/UiDump.h"

namespace ui {

void UiSystem::collectLayers() {
    bottomFirst_.clear();
    for (engine::Object* o : scene_.objects()) {
        if (o->get<Layer>() != nullptr) bottomFirst_.push_back(o);
    }
    std::sort(bottomFirst_.begin(), bottomFirst_.end(), [](const engine::Object* a, const engine::Object* b) {
        int sa = a->get<Layer>()->sortOrder;
        int sb = b->get<Layer>()->sortOrder;
        if (sa != sb) return sa < sb;
        return a->sequence() < b->sequence();
    });
    topFirst_.assign(bottomFirst_.rbegin(), bottomFirst_.rend());
}

const std::vector<engine::Object*>& UiSystem::layOut() {
    collectLayers();
    for (engine::Object* layerObject : bottomFirst_) Layout::layOut(*layerObject, input_.screen());
    return bottomFirst_;
}

nlohmann::json UiSystem::describe() {
    nlohmann::json d = UiDump::describe(layOut());
    const engine::ScreenInfo& screen = input_.screen();
    d["screen"] = {{"width", screen.width}, {"height", screen.height}, {"dpi", screen.dpi}};
    return d;
}

void UiSystem::takeTouches(engine::InputSnapshot& snapshot) {
    layOut();
    if (Dispatcher* dispatcher = Dispatcher::find(scene_)) dispatcher->take(snapshot, topFirst_);
}

void UiSystem::deliverTouches() {
    if (Dispatcher* dispatcher = Dispatcher::find(scene_)) dispatcher->deliver();
}

void UiSystem::draw(platform::Renderer& renderer) {
    layOut();
    painter_.draw(bottomFirst_, renderer, input_.screen().height);
}

}  // namespace ui
