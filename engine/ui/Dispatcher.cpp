#include "engine/ui/ClipMask.h"
#include "engine/ui/Dispatcher.h"
#include "engine/ui/HitTesting.h"

#include <algorithm>

#include "engine/Engine.h"
#include "engine/input/Button.h"
#include "engine/scene/Object.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Element.h"
#include "engine/ui/Layer.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/TouchBlocker.h"

namespace ui {
namespace {

bool live(const engine::Object& o) { return o.activeInHierarchy() && !o.removed(); }

Selectable* selectableOn(const engine::Object& o) {
    Selectable* s = o.get<Selectable>();
    return s != nullptr && s->enabled() ? s : nullptr;
}

bool takesTouches(const engine::Object& o) {
    if (selectableOn(o) != nullptr) return true;
    const TouchBlocker* blocker = o.get<TouchBlocker>();
    return blocker != nullptr && blocker->enabled();
}

// Topmost element at or below `node` under `p`, reported as the element that takes taps
// it belongs to. Children are drawn after their parent, so they are searched first, last
// child first. `area`: the node's own rectangle in pixels (a layer's is the screen).
engine::Object* hitBelow(engine::Object& node, const Rect& area, engine::Vec2 p, engine::Object* owner,
                         const Rect& clip) {
    if (takesTouches(node)) owner = &node;
    Rect childClip = node.get<ClipMask>() != nullptr ? intersect(clip, area) : clip;
    const auto& children = node.children();
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        engine::Object& child = **it;
        if (!live(child) || child.get<Layer>() != nullptr) continue;
        const Element* element = child.get<Element>();
        if (element == nullptr) continue;
        if (engine::Object* hit = hitBelow(child, element->pixelRect(), p, owner, childClip)) return hit;
    }
    if (owner != nullptr && clip.contains(p) && area.contains(p)) return owner;
    return nullptr;
}

void pressWorldButton(engine::Object* o) {
    engine::Button* button = o != nullptr && live(*o) ? o->get<engine::Button>() : nullptr;
    if (button != nullptr && button->enabled()) button->press();
}

// Whether world button `a` lies in front of `b`: nearer the camera, or at the same depth
// drawn later (the newer object), as the scene's drawing order has it.
bool inFront(const engine::Object& a, const engine::Object& b) {
    const float za = a.position().z;
    const float zb = b.position().z;
    if (za != zb) return za < zb;
    return a.sequence() > b.sequence();
}

}  // namespace

Dispatcher* Dispatcher::find(const engine::Scene& scene) {
    // The scene's list holds every dispatcher; an object's first one speaks for it.
    const engine::Object* previous = nullptr;
    for (engine::Component* c : scene.tracked(kind)) {
        const engine::Object& o = c->object();
        if (&o == previous) continue;
        previous = &o;
        if (live(o) && c->enabled()) return static_cast<Dispatcher*>(c);
    }
    return nullptr;
}

engine::Object* Dispatcher::uiHit(const std::vector<engine::Object*>& layersTopFirst, engine::Vec2 pixels) {
    for (engine::Object* layerObject : layersTopFirst) {
        const HitTesting* hitTesting = layerObject->get<HitTesting>();
        if (!live(*layerObject) || hitTesting == nullptr || !hitTesting->enabled()) continue;
        const Layer* layer = layerObject->get<Layer>();
        if (layer == nullptr || !layer->enabled()) continue;
        float s = layer->scale();
        Rect screen{0, 0, layer->rect().w * s, layer->rect().h * s};
        if (engine::Object* hit = hitBelow(*layerObject, screen, pixels, nullptr, screen)) return hit;
    }
    return nullptr;
}

engine::Object* Dispatcher::worldHit(engine::Vec2 pixels) const {
    const engine::Vec2 at = engine().screenToWorld(pixels);
    engine::Object* front = nullptr;
    for (engine::Component* c : scene().tracked(engine::Button::kind)) {
        const auto* button = static_cast<const engine::Button*>(c);
        engine::Object& o = button->object();
        if (!live(o) || !button->enabled() || !button->interactable || !button->contains(at)) continue;
        if (front == nullptr || inFront(o, *front)) front = &o;
    }
    return front;
}

Dispatcher::Owner Dispatcher::ownerAt(const std::vector<engine::Object*>& layersTopFirst, engine::Vec2 pixels) const {
    if (engine::Object* element = uiHit(layersTopFirst, pixels)) return {element, false};
    if (engine::Object* button = worldHit(pixels)) return {button, true};
    return {};
}

bool Dispatcher::modalUp(const std::vector<engine::Object*>& layersTopFirst) {
    for (engine::Object* layerObject : layersTopFirst) {
        const HitTesting* hitTesting = layerObject->get<HitTesting>();
        const Layer* layer = layerObject->get<Layer>();
        if (!live(*layerObject) || hitTesting == nullptr || !hitTesting->enabled() || layer == nullptr ||
            !layer->enabled()) {
            continue;
        }
        if (takesTouches(*layerObject)) return true;
    }
    return false;
}

Dispatcher::Finger* Dispatcher::finger(int id) {
    for (Finger& f : fingers_) {
        if (f.id == id) return &f;
    }
    return nullptr;
}

void Dispatcher::forget(int id) {
    fingers_.erase(std::remove_if(fingers_.begin(), fingers_.end(), [id](const Finger& f) { return f.id == id; }),
                   fingers_.end());
}

void Dispatcher::followWorldTouch(engine::Touch& t, Finger& held, const std::vector<engine::Object*>& layersTopFirst) {
    using engine::TouchPhase;
    if (t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled) {
        const Owner now = ownerAt(layersTopFirst, t.position);
        const bool over = t.phase == TouchPhase::Ended && now.world && now.object == held.target.get();
        if (over) events_.push_back({Event::Kind::Up, held.target, t.position, true, true});
        forget(t.fingerId);
        return;
    }
    if (modalUp(layersTopFirst)) {
        // As for any game touch: cancelled for the game, the rest is the modal layer's.
        held.target.reset();
        held.world = false;
        t.phase = TouchPhase::Canceled;
    }
}

void Dispatcher::take(engine::InputSnapshot& snapshot, const std::vector<engine::Object*>& layersTopFirst) {
    auto taken = [&](engine::Touch& t) {
        using engine::TouchPhase;
        Finger* held = finger(t.fingerId);
        if (t.phase == TouchPhase::Began) {
            if (held != nullptr) forget(t.fingerId);  // a new touch on a finger whose end we missed
            const Owner owner = ownerAt(layersTopFirst, t.position);
            if (owner.object == nullptr) return false;
            fingers_.push_back({t.fingerId, owner.object->ref(), owner.world});
            if (owner.world) return false;
            events_.push_back({Event::Kind::Down, owner.object->ref(), t.position, true});
            return true;
        }
        if (held == nullptr) {
            // A game touch still down when a modal layer comes up ends for the game here, as
            // cancelled; the layer takes the rest of it.
            if (t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled || !modalUp(layersTopFirst)) return false;
            fingers_.push_back({t.fingerId, engine::ObjectRef()});
            t.phase = TouchPhase::Canceled;
            return false;
        }
        if (held->world) {
            followWorldTouch(t, *held, layersTopFirst);
            return false;
        }
        engine::ObjectRef target = held->target;
        if (t.phase == TouchPhase::Moved || t.phase == TouchPhase::Stationary) {
            if (t.phase == TouchPhase::Moved) events_.push_back({Event::Kind::Drag, target, t.position, false});
            return true;
        }
        bool over = t.phase == TouchPhase::Ended && target.get() != nullptr && uiHit(layersTopFirst, t.position) == target.get();
        events_.push_back({Event::Kind::Up, target, t.position, over});
        forget(t.fingerId);
        return true;
    };
    // Touches are looked at in order (the finger table depends on it); kept ones move up.
    auto& touches = snapshot.touches;
    std::size_t kept = 0;
    for (std::size_t i = 0; i < touches.size(); ++i) {
        if (!taken(touches[i])) touches[kept++] = touches[i];
    }
    touches.resize(kept);
}

void Dispatcher::deliver() {
    // Hooks may start new touches' elements or remove objects; events made meanwhile wait.
    for (std::size_t i = 0; i < events_.size(); ++i) {
        Event e = events_[i];
        engine::Object* o = e.target.get();
        if (e.world) {
            if (!engine().paused()) pressWorldButton(o);
            continue;
        }
        Selectable* s = o != nullptr && live(*o) ? selectableOn(*o) : nullptr;
        if (s == nullptr) continue;
        switch (e.kind) {
            case Event::Kind::Down: s->pointerDown(e.at); break;
            case Event::Kind::Drag: s->pointerDrag(e.at); break;
            case Event::Kind::Up: s->pointerUp(e.at, e.over); break;
        }
    }
    events_.clear();
}

}  // namespace ui
