#pragma once
// The scaling both house-ad views share: the screen numbers they keep (screen size at the
// last scaling, working width and height, strip half-width, shorter side), the integer and
// rounding rules their layouts are written in, and the three scaler set-ups. One copy,
// used by OrbelBanner and OrbelInterstitials.
#include <cstdint>

#include "engine/input/Input.h"

namespace ui {
class Scaler;
}

namespace orbel {

// 32-bit integer division truncating toward zero; a zero divisor gives 0.
std::int32_t HouseDiv(std::int32_t a, std::int32_t b);
// The integer nearest to `value` (widened to double), ties to even; saturates at the int range.
std::int32_t HouseNearestEven(double value);
// Truncation toward zero, saturating at the int range (NaN gives 0).
std::int32_t HouseTrunc(double value);

class HouseViewScaling {
public:
    int screenWidth = 0;
    int screenHeight = 0;
    float width = 700;
    float height = 100;
    int screenMax = 16;
    int screenMin = 9;

    // True when the screen differs from the one of the last scaling.
    bool ScreenChanged(const engine::ScreenInfo& screen) const {
        return screen.width != screenWidth || screen.height != screenHeight;
    }
    // The numbers of a scaling step: screen size, then height = width × long ÷ short,
    // width = height × short ÷ long, screenMax = (long ÷ short) × height, screenMin = short.
    // A screen with a side of 0 records its size and keeps the other numbers (the ratios
    // have no finite value).
    void ScaleNumbers(const engine::ScreenInfo& screen);

    // Pixels per UI unit that make an AD_WIDTH × AD_HEIGHT picture half an inch tall, or as
    // wide as the screen's shorter side when that is smaller. Sizes that are not positive
    // give 0 (no usable factor); a density the platform does not report counts as the
    // UI layer's default.
    static float PixelScaleFactor(float dpi, float AD_WIDTH, float AD_HEIGHT, int SCREEN_MIN);

    // The three scaler set-ups. A factor that is not usable leaves the scaler's factor as
    // it was (the UI layer's default of 1 for a new layer).
    static void SetConstantPixelSize(ui::Scaler& scaler, float factor);
    static void SetScaleWithScreen(ui::Scaler& scaler, float referenceWidth, float referenceHeight);
    static void SetConstantPhysicalSize(ui::Scaler& scaler, float referencePixelsPerUnit);
};

}  // namespace orbel
