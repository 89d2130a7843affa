#pragma once
// How many screen pixels one UI unit of a layer covers. Three rules:
//  - ConstantPixelSize: a fixed scale factor;
//  - ScaleWithScreenSize: the screen against a reference resolution, width and height
//    weighted by matchWidthOrHeight (0 width governs, 1 height governs) on a log scale;
//  - ConstantPhysicalSize: one unit is one point (1/72 inch) at the screen's density.
// A factor that would not be a finite positive number (a zero size, a zero density, a
// division by zero in the caller's numbers) falls back to a safe value instead.
#include "engine/scene/Component.h"
#include "engine/input/Input.h"
#include "engine/Math.h"

namespace ui {

enum class ScaleMode { ConstantPixelSize = 0, ScaleWithScreenSize = 1, ConstantPhysicalSize = 2 };

const char* scaleModeName(ScaleMode mode);

class Scaler : public engine::ComponentOf<Scaler> {
public:
    static constexpr float pointsPerInch = 72;
    static constexpr float fallbackDpi = 96;  // density assumed when the platform reports none

    ScaleMode mode = ScaleMode::ConstantPixelSize;
    engine::Vec2 referenceResolution{800, 600};
    float matchWidthOrHeight = 0;
    float referencePixelsPerUnit = 100;  // kept for the views; images draw at texture size

    float scaleFactor() const { return scaleFactor_; }
    // Sets the ConstantPixelSize factor; a value that is not finite and positive is logged
    // and ignored (the previous factor stays).
    void setScaleFactor(float factor);

    // Pixels per unit on `screen` under the current rule; always finite and positive.
    float scaleFor(const engine::ScreenInfo& screen) const;

private:
    float scaleFactor_ = 1;
};

}  // namespace ui
