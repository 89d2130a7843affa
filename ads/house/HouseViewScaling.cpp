/*
 * Works out screen-dependent numbers for the house-ad views and writes them into a ui::Scaler.
 * Conversions from double go through one saturating cast, so NaN and huge ratios still give a
 * defined integer.
 */
#include "ads/house/HouseViewScaling.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/ui/Scaler.h"

namespace orbel {

namespace {

std::int32_t saturate(double value) {
    // NaN has to go first: clamp would let it through, and casting it to an integer is undefined.
    // Both limits are exact in a double.
    if (std::isnan(value)) return 0;
    constexpr double lo = std::numeric_limits<std::int32_t>::min();
    constexpr double hi = std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(std::clamp(value, lo, hi));
}

bool usable(float f) { return std::isfinite(f) && f > 0; }

}  // namespace

std::int32_t HouseDiv(std::int32_t a, std::int32_t b) {
    if (b == 0) return 0;
    // Negating the smallest int overflows, so that value is returned unchanged, as two's
    // complement wrapping would give.
    if (b == -1) return a == std::numeric_limits<std::int32_t>::min() ? a : -a;
    return a / b;
}

// With the default rounding mode 2.5 gives 2 and 3.5 gives 4.
std::int32_t HouseNearestEven(double value) { return saturate(std::nearbyint(value)); }

std::int32_t HouseTrunc(double value) { return saturate(std::trunc(value)); }

void HouseViewScaling::ScaleNumbers(const engine::ScreenInfo& screen) {
    screenWidth = screen.width;
    screenHeight = screen.height;
    const float longSide = static_cast<float>(std::max(screen.width, screen.height));
    const float shortSide = static_cast<float>(std::min(screen.width, screen.height));
    if (shortSide <= 0) return;
    // On a 1920 × 1080 screen with width 700, height becomes about 1244.4, width comes back to
    // about 700, screenMax is 2212 and screenMin 1080.
    height = (width * longSide) / shortSide;
    width = (height * shortSide) / longSide;
    screenMax = HouseTrunc((longSide / shortSide) * height);
    screenMin = static_cast<int>(shortSide);
}

float HouseViewScaling::PixelScaleFactor(float dpi, float AD_WIDTH, float AD_HEIGHT, int SCREEN_MIN) {
    if (!usable(AD_WIDTH) || !usable(AD_HEIGHT)) return 0;
    if (!usable(dpi)) dpi = ui::Scaler::fallbackDpi;
    // The ad's width cancels out, leaving half the density over the height. A 600 × 100 ad at 320
    // dpi gives 1.6; a shorter side of 720 gives 1.2, and the smaller factor wins.
    const float halfInch = (dpi * 0.5f * (AD_WIDTH / AD_HEIGHT)) / AD_WIDTH;
    const float shorterSide = static_cast<float>(SCREEN_MIN) / AD_WIDTH;
    return std::min(halfInch, shorterSide);
}

void HouseViewScaling::SetConstantPixelSize(ui::Scaler& scaler, float factor) {
    scaler.mode = ui::ScaleMode::ConstantPixelSize;
    if (usable(factor)) scaler.setScaleFactor(factor);
}

void HouseViewScaling::SetScaleWithScreen(ui::Scaler& scaler, float referenceWidth, float referenceHeight) {
    scaler.mode = ui::ScaleMode::ScaleWithScreenSize;
    scaler.referenceResolution = {referenceWidth, referenceHeight};
    scaler.matchWidthOrHeight = 1;
    scaler.referencePixelsPerUnit = 1;
}

void HouseViewScaling::SetConstantPhysicalSize(ui::Scaler& scaler, float referencePixelsPerUnit) {
    scaler.mode = ui::ScaleMode::ConstantPhysicalSize;
    scaler.referencePixelsPerUnit = referencePixelsPerUnit;
}

}  // namespace orbel
