#pragma once
// A horizontal slider: pressing or dragging sets the value from the touch's position along
// the element. The descendant named `fill` (anchor and pivot on its left edge) is sized to
// the value; the one named `handle` (anchored at the left edge) is moved to it.
#include <functional>
#include <memory>
#include <string>
#include "engine/ui/Callbacks.h"
#include "engine/ui/Selectable.h"

namespace ui {

class Slider : public Selectable {
public:
    using Callback = std::function<void(engine::Object& self, float value)>;

    float minValue = 0;
    float maxValue = 1;
    bool wholeNumbers = false;
    std::string fill;
    std::string handle;

    std::unique_ptr<engine::Component> clone() const override { return std::make_unique<Slider>(*this); }
    void start() override { place(); }

    float value() const { return value_; }
    // Clamps (and rounds, for whole numbers), places fill and handle, and calls the
    // callbacks when the value changed and `notify` is set.
    void setValue(float value, bool notify = true);
    // The value's position between minValue and maxValue, 0..1 (0 when the range is empty).
    float normalizedValue() const;
    void addListener(Callback callback) { onValueChanged_.add(std::move(callback)); }

protected:
    void onPointerDown(engine::Vec2 pixels) override { follow(pixels); }
    void onPointerDrag(engine::Vec2 pixels) override { follow(pixels); }

private:
    void follow(engine::Vec2 pixels);
    void place();
    float value_ = 0;
    Callbacks<engine::Object&, float> onValueChanged_;
};

}  // namespace ui
