/*
 * Moves a visible focus among controls by keyboard or gamepad and presses or adjusts the focused
 * one. handle() reads the input, has collect() rebuild the list of reachable controls, and then
 * changes the focus through step(), move() or focusDefault(), or acts through press() or adjust().
 * The focus itself is kept apart from whether it shows, so hiding it does not lose it. The list
 * holds plain object pointers, so it is rebuilt before each use, while the focus is a reference
 * that lasts between frames. draw() frames whatever focused() reports.
 */
#include "engine/ui/FocusNavigator.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "engine/input/Button.h"
#include "engine/Engine.h"
#include "engine/scene/Object.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Button.h"
#include "engine/ui/Element.h"
#include "engine/ui/Focusable.h"
#include "engine/ui/Layer.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Toggle.h"
#include "platform/video/Renderer.h"

namespace ui {
namespace {

constexpr platform::Tint focusColour{1, 0.85f, 0.3f, 1};
// World-space controls lie beneath every UI layer.
constexpr int worldLayer = INT_MIN;
// A slider moves by this share of its range for each arrow press.
constexpr float sliderStep = 0.1f;

// The nearest layer wins, starting with the object itself, so a nested layer's sort order hides
// that of the layers above it.
int layerOf(const engine::Object& o) {
    for (const engine::Object* p = &o; p != nullptr; p = p->parent()) {
        if (const auto* layer = p->get<Layer>()) return layer->sortOrder;
    }
    return worldLayer;
}

engine::Vec2 centreOf(const Rect& r) { return {r.x + r.w * 0.5f, r.y + r.h * 0.5f}; }

bool shiftHeld(const engine::Input& in) { return in.keyDown("Left Shift") || in.keyDown("Right Shift"); }

}  // namespace

// Gives the control's rectangle in screen pixels with the origin at the bottom left. Returns
// false, leaving `out` alone, when the object has neither an element nor a world button, or when
// the world scale is not positive and could not be divided by.
bool controlRect(engine::Engine& engine, const engine::Object& o, Rect& out) {
    if (const auto* element = o.get<Element>()) {
        out = element->pixelRect();
        return true;
    }
    const auto* button = o.get<engine::Button>();
    if (button == nullptr) return false;
    const float unit = engine.worldPerPixel();
    if (unit <= 0) return false;
    const engine::Vec3 p = o.position();
    const engine::Vec3 s = o.transform().lossyScale();
    // Holds the world point under pixel (0, 0), from which the pixel offsets below are measured.
    const engine::Vec2 centre = engine.screenToWorld({0, 0});
    // A mirrored object has a negative scale; its width must still be positive.
    const float w = std::abs(button->size.x * s.x) / unit;
    const float h = std::abs(button->size.y * s.y) / unit;
    // At 0.01 world units per pixel, with pixel 0 at world x -4, a button at x 1 is centred on
    // pixel 500; if 100 wide, it starts at 450.
    out = {(p.x - centre.x) / unit - w * 0.5f, (p.y - centre.y) / unit - h * 0.5f, w, h};
    return true;
}

void FocusNavigator::collect(engine::Engine& engine) {
    targets_.clear();
    int top = worldLayer;
    for (engine::Object* o : engine.scene().objects()) {
        if (o->get<Focusable>() == nullptr || !o->activeInHierarchy() || o->removed()) continue;
        Rect pixels;
        if (!controlRect(engine, *o, pixels)) continue;
        const int layer = layerOf(*o);
        if (targets_.empty() || layer > top) top = layer;
        targets_.push_back({o, layer, pixels});
    }
    // Only the topmost layer stays, so the focus cannot reach controls beneath an open screen.
    std::erase_if(targets_, [top](const Target& t) { return t.layer != top; });
    // Reading order: top to bottom, then left to right (rows within a few pixels are one row).
    std::stable_sort(targets_.begin(), targets_.end(), [](const Target& a, const Target& b) {
        const engine::Vec2 ca = centreOf(a.pixels);
        const engine::Vec2 cb = centreOf(b.pixels);
        if (std::abs(ca.y - cb.y) > 4) return ca.y > cb.y;
        return ca.x < cb.x;
    });
}

// The result points into targets_ and is good only until the next collect(). It is null when the
// focus is unset or its object is no longer listed.
const FocusNavigator::Target* FocusNavigator::current() const {
    const engine::Object* f = focus_.get();
    for (const Target& t : targets_) {
        if (t.object == f) return &t;
    }
    return nullptr;
}

engine::Object* FocusNavigator::focused() const {
    engine::Object* o = visible_ ? focus_.get() : nullptr;
    return o != nullptr && o->activeInHierarchy() && !o->removed() ? o : nullptr;
}

// Needs a non-empty targets_, since the index is taken modulo its size; callers check this first.
void FocusNavigator::step(int delta) {
    const Target* at = current();
    const int n = static_cast<int>(targets_.size());
    // With no current target, a forward step from -1 lands on the first entry and a backward step
    // from 0 on the last.
    const int index = at != nullptr ? static_cast<int>(at - targets_.data()) : (delta > 0 ? -1 : 0);
    // Adding n keeps a negative remainder in range: index 0, delta -1 and n 4 give 3.
    focus_ = engine::ObjectRef(targets_[static_cast<std::size_t>(((index + delta) % n + n) % n)].object);
}

void FocusNavigator::move(engine::Vec2 direction) {
    const Target* at = current();
    if (at == nullptr) return step(1);
    const engine::Vec2 from = centreOf(at->pixels);
    const Target* best = nullptr;
    float bestScore = 0;
    for (const Target& t : targets_) {
        const engine::Vec2 d{centreOf(t.pixels).x - from.x, centreOf(t.pixels).y - from.y};
        const float along = d.x * direction.x + d.y * direction.y;
        // Drops the control itself, at distance 0, and those level with it or behind it.
        if (along <= 1) continue;
        const float across = std::abs(d.x * direction.y - d.y * direction.x);
        // Sideways distance counts double: a control 100 ahead and 50 aside scores 200 and loses
        // to one 150 straight ahead.
        const float score = along + 2 * across;
        if (best == nullptr || score < bestScore) best = &t, bestScore = score;
    }
    // Nothing that way: walk the reading order instead, wrapping round.
    if (best == nullptr) return step(direction.x + direction.y < 0 ? 1 : -1);
    focus_ = engine::ObjectRef(best->object);
}

void FocusNavigator::focusDefault() {
    focus_.reset();
    for (const Target& t : targets_) {
        // With several defaults the last in reading order wins; with none the focus stays empty.
        if (t.object->get<Focusable>()->isDefault()) focus_ = engine::ObjectRef(t.object);
    }
}

void FocusNavigator::press(engine::Object& o) {
    // A press may open or close a screen, so the next handle() checks that the focus is still
    // reachable.
    recheck_ = true;
    if (auto* button = o.get<engine::Button>()) return button->press();
    if (auto* button = o.get<Button>()) return button->click();
    if (auto* toggle = o.get<Toggle>(); toggle != nullptr && toggle->interactable) toggle->setIsOn(!toggle->isOn());
}

// Returns true even when the slider is already at its end, so the arrow is used up and the focus
// stays put.
bool FocusNavigator::adjust(engine::Object& o, float direction) {
    auto* slider = o.get<Slider>();
    if (slider == nullptr || !slider->interactable) return false;
    const float range = slider->maxValue - slider->minValue;
    // A whole-number slider moves by at least 1: a range of 30 steps by 3, and a range of 3 by 1
    // instead of 0.
    const float stepSize = slider->wholeNumbers ? std::max(1.0f, std::round(range * sliderStep)) : range * sliderStep;
    slider->setValue(std::clamp(slider->value() + direction * stepSize, slider->minValue, slider->maxValue));
    return true;
}

FocusNavigator::Outcome FocusNavigator::handle(engine::Engine& engine, bool touched) {
    const engine::Input& in = engine.input();
    if (touched) visible_ = false;
    // Runs before the keys are read, so a visible focus settles on the new screen without waiting
    // for input.
    if (recheck_) {
        recheck_ = false;
        if (visible_) {
            collect(engine);
            if (current() == nullptr) focusDefault();
            if (!focus_ && !targets_.empty()) step(1);
        }
    }
    const bool pause = in.keyPressed("P") || in.padPressed("Start");
    const bool back = in.keyPressed("Escape") || in.padPressed("B");
    const bool enter = in.keyPressed("Return") || in.keyPressed("Keypad Enter") || in.padPressed("A");
    const bool tab = in.keyPressed("Tab");
    engine::Vec2 arrow{};
    // Later lines overwrite earlier ones: with Up and Right pressed together, Right wins, so the
    // direction is never diagonal.
    if (in.keyPressed("Up") || in.padPressed("DPadUp")) arrow = {0, 1};
    if (in.keyPressed("Down") || in.padPressed("DPadDown")) arrow = {0, -1};
    if (in.keyPressed("Left") || in.padPressed("DPadLeft")) arrow = {-1, 0};
    if (in.keyPressed("Right") || in.padPressed("DPadRight")) arrow = {1, 0};
    const bool moves = tab || arrow.x != 0 || arrow.y != 0;
    if (pause) return Outcome::PauseRequested;
    if (!back && !enter && !moves) return Outcome::None;

    collect(engine);
    if (back) {
        // The first back control in reading order is pressed; a screen without one asks for a
        // pause instead.
        for (const Target& t : targets_) {
            if (t.object->get<Focusable>()->isBack()) {
                press(*t.object);
                return Outcome::Handled;
            }
        }
        return Outcome::PauseRequested;
    }
    if (targets_.empty()) return Outcome::None;
    // Enter with a hidden focus drops the remembered control, so it presses the default and not
    // something the player cannot see.
    if (current() == nullptr || (enter && !visible_)) focusDefault();
    if (enter) {
        // The focused control, or the screen's default while no focus shows.
        if (focus_) press(*focus_.get());
        return Outcome::Handled;
    }
    // The first navigation input only shows where the focus is.
    if (!visible_ || !focus_) {
        visible_ = true;
        if (!focus_) step(1);
        return Outcome::Handled;
    }
    // Left and Right change a focused slider; on other controls they fall through and move the
    // focus.
    if (arrow.x != 0 && adjust(*focus_.get(), arrow.x)) return Outcome::Handled;
    if (tab) {
        step(shiftHeld(in) ? -1 : 1);
    } else {
        move(arrow);
    }
    return Outcome::Handled;
}

void FocusNavigator::draw(engine::Engine& engine, platform::Renderer& renderer) const {
    const engine::Object* o = focused();
    Rect r;
    // The rectangle is measured afresh here, so the frame follows a control that moves between
    // inputs.
    if (o == nullptr || !controlRect(engine, *o, r)) return;
    // A height of 1000 gives a thickness of 4; small screens keep at least 3.
    const float t = std::max(3.0f, std::round(static_cast<float>(renderer.height()) * 0.004f));
    // Starting two thicknesses out leaves a gap of one between the frame and the control.
    const float x = r.x - t * 2;
    const float w = r.w + t * 4;
    // Flips from a bottom-left origin to distance from the top: height 1000, r.y 100, r.h 50 and t
    // 4 give 842.
    const float top = static_cast<float>(renderer.height()) - (r.y + r.h) - t * 2;
    const float h = r.h + t * 4;
    renderer.fillRect(x, top, w, t, focusColour);
    renderer.fillRect(x, top + h - t, w, t, focusColour);
    renderer.fillRect(x, top, t, h, focusColour);
    renderer.fillRect(x + w - t, top, t, h, focusColour);
}

}  // namespace ui
