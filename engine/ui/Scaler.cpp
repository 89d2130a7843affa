/*
 * Works out a layer's pixels per unit from its mode and the screen. Layout divides the screen size
 * by the result, so each path out of scaleFor has to give a finite number above zero; usable is
 * the test for that, both on input and on the final value.
 */
#include "engine/ui/Scaler.h"

#include <cmath>
#include <string>

#include "platform/Log.h"

namespace ui {
namespace {

bool usable(float f) { return std::isfinite(f) && f > 0; }

}  // namespace

const char* scaleModeName(ScaleMode mode) {
    switch (mode) {
        case ScaleMode::ConstantPixelSize: return "ConstantPixelSize";
        case ScaleMode::ScaleWithScreenSize: return "ScaleWithScreenSize";
        case ScaleMode::ConstantPhysicalSize: return "ConstantPhysicalSize";
    }
    return "?";
}

void Scaler::setScaleFactor(float factor) {
    if (!usable(factor)) {
        platform::Log::warning("engine.ui", "UI scale factor " + std::to_string(factor) + " is not a positive number; keeping " +
                               std::to_string(scaleFactor_));
        return;
    }
    scaleFactor_ = factor;
}

float Scaler::scaleFor(const engine::ScreenInfo& screen) const {
    float f = 1;
    switch (mode) {
        case ScaleMode::ConstantPixelSize:
            f = scaleFactor_;
            break;
        case ScaleMode::ScaleWithScreenSize: {
            // Log-space blend, so that halving one side and doubling the other balance out.
            if (referenceResolution.x <= 0 || referenceResolution.y <= 0 || screen.width <= 0 || screen.height <= 0) {
                return 1;
            }
            float byWidth = static_cast<float>(screen.width) / referenceResolution.x;
            float byHeight = static_cast<float>(screen.height) / referenceResolution.y;
            // The ends are handled apart, which also makes weights outside 0 to 1 act as the
            // nearest end.
            if (matchWidthOrHeight >= 1) {
                f = byHeight;
            } else if (matchWidthOrHeight <= 0) {
                f = byWidth;
            } else {
                float logWidth = std::log2(byWidth);
                // With byWidth 2, byHeight 0.5 and weight 0.5 the logs are 1 and -1, their blend 0
                // and the factor 1; a plain average would give 1.25.
                f = std::exp2(logWidth + (std::log2(byHeight) - logWidth) * matchWidthOrHeight);
            }
            break;
        }
        case ScaleMode::ConstantPhysicalSize: {
            float dpi = usable(screen.dpi) ? screen.dpi : fallbackDpi;
            // At the fallback density a unit covers 96 / 72, about 1.33 pixels.
            f = dpi / pointsPerInch;
            break;
        }
    }
    // Catches what the checks above let through, such as a NaN weight or an overflowing quotient.
    return usable(f) ? f : 1.0f;
}

}  // namespace ui
