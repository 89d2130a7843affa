#pragma once
// The scene's one owner of taps. Each frame, before any script sees the input, it decides
// once whom every touch belongs to, in one order: UI layers with HitTesting from the highest
// sort order down, then the world buttons (engine::Button) beneath every layer, the one
// nearest the camera first (smaller z; equal z: the newest). Within a layer, a touch that
// begins over an element that takes taps (a button, toggle or slider, or any element below
// one: a child image counts as part of its button) belongs to the topmost such element,
// from the last-drawn element back. Such a touch is taken out of the game's input until it
// ends. A touch that begins over a world button stays in the game's input (the button is
// part of the playfield) and presses the button if it ends over it with nothing above it;
// a touch that begins anywhere else reaches the game untouched. A clip mask clips taps as
// it clips drawing. A non-interactable UI element under the touch still takes it (it covers
// what lies below) but does nothing with it; so does a TouchBlocker. A selectable or
// blocker on a layer's own object covers the whole screen: the layer is modal and every
// touch that reaches it belongs to it. A game or world-button touch that is still down when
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
    // Whom a touch at `pixels` belongs to: a UI element, else a world button, else nobody
    // (the game). `layersTopFirst`: layer objects from the topmost down, laid out for this
    // screen.
    struct Owner {
        engine::Object* object = nullptr;
        bool world = false;  // a world button's object
    };
    Owner ownerAt(const std::vector<engine::Object*>& layersTopFirst, engine::Vec2 pixels) const;

    // Removes from `snapshot` the touches that belong to UI elements and records what
    // happened to those elements and to the world buttons; deliver() then runs their hooks.
    void take(engine::InputSnapshot& snapshot, const std::vector<engine::Object*>& layersTopFirst);
    // Presses, drags, releases and taps recorded by take(), in touch order. World buttons
    // are not pressed while the engine is paused.
    void deliver();

private:
    struct Finger {
        int id = 0;
        engine::ObjectRef target;
        bool world = false;  // on a world button: the touch stays the game's too
    };
    struct Event {
        enum class Kind { Down, Drag, Up } kind = Kind::Down;
        engine::ObjectRef target;
        engine::Vec2 at{};
        bool over = false;
        bool world = false;
    };
    // The object of the UI element that takes a touch at `pixels`, or null.
    static engine::Object* uiHit(const std::vector<engine::Object*>& layersTopFirst, engine::Vec2 pixels);
    // The object of the interactable world button nearest the camera under `pixels`, or null.
    engine::Object* worldHit(engine::Vec2 pixels) const;
    // Whether a layer that takes every touch is up.
    static bool modalUp(const std::vector<engine::Object*>& layersTopFirst);
    // What take() does with a later phase of a touch that began on a world button (the touch
    // stays in the game's input).
    void followWorldTouch(engine::Touch& t, Finger& held, const std::vector<engine::Object*>& layersTopFirst);
    Finger* finger(int id);
    void forget(int id);

    std::vector<Finger> fingers_;
    std::vector<Event> events_;
};

}  // namespace ui
