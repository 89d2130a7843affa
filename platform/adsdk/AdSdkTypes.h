#pragma once
// Values that pass between an ad-network SDK and the code that drives it.
#include <cstdint>
#include <string>

namespace platform::adsdk {

// Why a load or a show failed. Every error has a text form, which is what gets reported.
struct AdError {
    int code = 0;
    std::string message;

    std::string toString() const { return "Code " + std::to_string(code) + ": " + message; }
};

// What the network paid for an ad: an amount in micro-units of the currency.
struct AdValue {
    std::int64_t value = 0;
    std::string currencyCode;
};

// What a rewarded ad gives when the user has watched it to the end.
struct Reward {
    std::string type;
    double amount = 0;
};

// Targeting of a load; the default (empty) request is the only one this game makes.
struct AdRequest {};

// The network's standard banner: 320 x 50 points.
struct AdSize {
    int width = 320;
    int height = 50;
    static AdSize Banner() { return {}; }
};

enum class AdPosition { Bottom };

// A rectangle of the screen in pixels, origin top left.
struct PixelRect {
    float x = 0, y = 0, w = 0, h = 0;
    bool contains(float px, float py) const { return px >= x && px < x + w && py >= y && py < y + h; }
};

}  // namespace platform::adsdk
