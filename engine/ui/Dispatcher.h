#pragma once
// The scene's UI input dispatcher. Each frame, before any script sees the input, it decides
// once which element every touch belongs to: a touch that begins over an element that
// takes taps (a button, toggle or slider, or any element below one: a child image counts
// as part of its button) belongs to the topmost such element, searching layers from the
// highest sort order down and, within a layer, from the last-drawn element back. Such a
// touch is taken out of the game's input until it ends; a touch that begins anywhere else
// reaches the game untouched. A layer takes taps only if it carries HitTesting; a clip
// mask clips taps as it clips drawing. A non-interactable element under the touch still
// takes it (it covers what lies below) but does nothing with it; so does a TouchBlocker.
// A selectable or blocker on a layer's own object covers the whole screen: the layer is
// modal and every touch that reaches it belongs to it. A game touch that is still down when
// a modal layer comes up reaches the game once more, as cancelled, and then no more.
#include <vector>

#include "engine/scene/Component.h"
#include "engine/input/Input.h"
#include "engine/Math.h"
#include "engine/scene/ObjectRef.h"

namespace engine {
class Object;
class Scene;
}  // namespace engine

namespace ui {

class Dispatcher : public engine::ComponentOf<Dispatcher> {
public:
    static constexpr engine::TrackedKind kind{"Dispatcher"};
    const engine::TrackedKind* trackedKind() const override { return &kind; }

    // The scene's dispatcher: the first active one, or null.
    static Dispatcher* find(const engine::Scene& scene);
    // The object of the selectable that a touch at `pixels` belongs to, or null.
    // `layersTopFirst`: layer objects from the topmost down, laid out for this screen.
    static engine::Object* hitTest(const std::vector<engine::Object*>& layersTopFirst, engine::Vec2 pixels);

    // Removes from `snapshot` the touches that belong to UI elements and records what
    // happened to those elements; deliver() then runs their hooks.
    void take(engine::InputSnapshot& snapshot, const std::vector<engine::Object*>& layersTopFirst);
    // Presses, drags, releases and taps recorded by take(), in touch order.
    void deliver();

private:
    struct Finger {
        int id = 0;
        engine::ObjectRef target;
    };
    struct Event {
        enum class Kind { Down, Drag, Up } kind = Kind::Down;
        engine::ObjectRef target;
        engine::Vec2 at{};
        bool over = false;
    };
    // Whether a layer that takes every touch is up.
    static bool modalUp(const std::vector<engine::Object*>& layersTopFirst);
    Finger* finger(int id);
    void forget(int id);

    std::vector<Finger> fingers_;
    std::vector<Event> events_;
};

}  // namespace ui
