/*
 * Converts between a touch position, a value and the look of the slider. Touches go through follow
 * into setValue, which stores the value, has place resize the fill and move the handle, and only
 * then tells the listeners.
 */
#include "engine/ui/Slider.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/Object.h"
#include "engine/ui/Element.h"

namespace ui {

float Slider::normalizedValue() const {
    float range = maxValue - minValue;
    // Written as a negation so that a NaN range gives 0 as well as an empty or reversed one.
    if (!(range > 0)) return 0;
    return std::clamp((value_ - minValue) / range, 0.0f, 1.0f);
}

void Slider::setValue(float value, bool notify) {
    float lo = std::min(minValue, maxValue);
    float hi = std::max(minValue, maxValue);
    if (!std::isfinite(value)) value = lo;
    value = std::clamp(value, lo, hi);
    if (wholeNumbers) value = std::round(value);
    // Compared after clamping and rounding, so a drag that stays on the same whole number notifies
    // nobody.
    if (value == value_) return;
    value_ = value;
    place();
    if (!notify) return;
    onValueChanged_.call(object(), value_);
}

void Slider::follow(engine::Vec2 pixels) {
    const Element* element = object().get<Element>();
    if (element == nullptr) return;
    const Rect& r = element->pixelRect();
    if (!(r.w > 0)) return;
    // For an element at x 100 and 200 wide, a touch at 150 gives 0.25, or 2.5 on a range of 0 to
    // 10.
    float t = std::clamp((pixels.x - r.x) / r.w, 0.0f, 1.0f);
    setValue(minValue + t * (maxValue - minValue));
}

void Slider::place() {
    const Element* element = object().get<Element>();
    if (element == nullptr) return;
    float along = normalizedValue() * element->size.x;
    if (engine::Object* f = fill.empty() ? nullptr : findDescendant(object(), fill)) {
        if (auto* e = f->get<Element>()) e->size.x = along;
    }
    if (engine::Object* h = handle.empty() ? nullptr : findDescendant(object(), handle)) {
        if (auto* e = h->get<Element>()) e->anchoredPosition.x = along;
    }
}

}  // namespace ui
