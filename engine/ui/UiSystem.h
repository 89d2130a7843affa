#pragma once
// The engine's UI stage: finds the scene's layers, lays them out for the screen, lets the
// scene's dispatcher decide every touch's owner (taking out those of UI elements), and draws
// the layers after the scene. The engine calls it at fixed points of its frame (Engine::frame, render).
#include <cstdint>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/input/Input.h"
#include "engine/ui/Painter.h"
#include "engine/ui/Resources.h"

namespace engine {
class Object;
class Scene;
}  // namespace engine

namespace platform {
class Renderer;
}

namespace ui {

class UiSystem {
public:
    explicit UiSystem(engine::Scene& scene, const engine::Input& input) : scene_(scene), input_(input) {}

    // Before any script sees this frame's input: layout, then the dispatcher decides whom
    // each touch belongs to and takes those of UI elements out of `snapshot`.
    void takeTouches(engine::InputSnapshot& snapshot);
    // After the frame's scene walk has begun: the presses and taps of UI elements and world
    // buttons run.
    void deliverTouches();
    // Lays out every layer for the current screen. Gives the layer objects in drawing
    // order (lowest sort order first; equal orders in creation order); the list is valid
    // until the next removal flush.
    const std::vector<engine::Object*>& layOut();
    // Draws every active layer, lowest sort order first.
    void draw(platform::Renderer& renderer);

    // Lays out and describes the screen (size, dpi) and every layer, element and scaler
    // (UiDump.h).
    nlohmann::json describe();

    Resources& resources() { return resources_; }

private:
    struct Ordered {
        int sortOrder;
        engine::Object* object;
    };
    void collectLayers();
    // Lays out unless the last layout was for this screen and this scene structure: the
    // frame's own layout (at its end) then serves its drawing and the next frame's taps.
    void layOutIfChanged();

    engine::Scene& scene_;
    const engine::Input& input_;
    std::vector<Ordered> ordered_;
    std::vector<engine::Object*> bottomFirst_;
    std::vector<engine::Object*> topFirst_;
    bool laidOut_ = false;
    engine::ScreenInfo laidOutScreen_{};
    std::uint64_t laidOutVersion_ = 0;
    Painter painter_;
    Resources resources_;
};

}  // namespace ui
