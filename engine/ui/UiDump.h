#pragma once
// A JSON picture of the UI, enough to check a layout without a screenshot: every layer,
// every element (name, anchors, pivot, anchored position, size, pixel rectangle, active,
// its layer's sort order, and the text it shows, if any) and every scaler (mode, scale
// factor, reference resolution).
#include <vector>

#include <nlohmann/json.hpp>

namespace engine {
class Object;
}

namespace ui {

class UiDump {
public:
    // `layers`: layer objects in drawing order, laid out (UiSystem::layers()).
    static nlohmann::json describe(const std::vector<engine::Object*>& layers);
};

}  // namespace ui
