/*
 * Draws the simulated ads with plain fills and text, using a layout made for one screen size.
 * TestAdLayout::of works out the rectangles and the scale, and the two draw functions combine them
 * with the ad's current state. Nothing is kept between frames: the countdown and the progress bar
 * are worked out afresh from the ad's own clock. Later calls paint over earlier ones, so their
 * order decides what ends up on top.
 */
#include "platform/adsdk/TestAdArt.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/adsdk/SimulatedAds.h"

namespace platform::adsdk {
namespace {

constexpr float kScreenPoints = 360;
constexpr float kCloseButtonPoints = 40;
const Tint kBannerFill{0.96f, 0.96f, 0.90f, 1};
const Tint kBannerEdge{0.20f, 0.45f, 0.85f, 1};
const Tint kLabelFill{0.98f, 0.75f, 0.10f, 1};
const Tint kInk{0.10f, 0.10f, 0.12f, 1};
const Tint kShade{0.05f, 0.06f, 0.09f, 0.96f};
const Tint kPanel{0.16f, 0.20f, 0.30f, 1};
const Tint kWhite{1, 1, 1, 1};
const Tint kDim{0.70f, 0.74f, 0.82f, 1};
const Tint kButton{0.85f, 0.20f, 0.20f, 1};
const Tint kTrack{0.30f, 0.33f, 0.40f, 1};
const Tint kProgress{0.30f, 0.80f, 0.45f, 1};

// The four strips lie inside the rectangle, so the border does not make it larger. They overlap at
// the corners, which does not show with an opaque color.
void frame(Renderer& renderer, const PixelRect& r, float edge, Tint color) {
    renderer.fillRect(r.x, r.y, r.w, edge, color);
    renderer.fillRect(r.x, r.y + r.h - edge, r.w, edge, color);
    renderer.fillRect(r.x, r.y, edge, r.h, color);
    renderer.fillRect(r.x + r.w - edge, r.y, edge, r.h, color);
}

// A small "Test Ad" tag, as networks put on test creatives.
void testTag(Renderer& renderer, float x, float y, float s) {
    renderer.fillRect(x, y, 58 * s, 16 * s, kLabelFill);
    renderer.drawText("Test Ad", x + 29 * s, y + 8 * s, 12 * s, kInk, TextAlign::Center);
}

void closeButton(Renderer& renderer, const PixelRect& r, float s) {
    renderer.fillRect(r.x, r.y, r.w, r.h, kButton);
    renderer.drawText("X", r.x + r.w / 2, r.y + r.h / 2, 24 * s, kWhite, TextAlign::Center);
}

}  // namespace

// For a screen of 720 by 1280 pixels and a 320 by 50 banner, the scale is 2, the banner is 640 by
// 100 at (40, 1180), and the close button is 80 square at (624, 16).
TestAdLayout TestAdLayout::of(int width, int height, AdSize bannerSize) {
    TestAdLayout layout;
    // A minimum of one pixel keeps the scale above zero when the window has no size.
    const float w = static_cast<float>(std::max(width, 1));
    const float h = static_cast<float>(std::max(height, 1));
    layout.scale = w / kScreenPoints;
    const float bw = std::min(w, bannerSize.width * layout.scale);
    const float bh = bannerSize.height * layout.scale;
    layout.banner = {(w - bw) / 2, h - bh, bw, bh};
    const float button = kCloseButtonPoints * layout.scale;
    layout.closeButton = {w - button - 8 * layout.scale, 8 * layout.scale, button, button};
    return layout;
}

void drawTestBanner(Renderer& renderer, const TestAdLayout& layout, const SimulatedBanner& banner) {
    const PixelRect& r = layout.banner;
    const float s = layout.scale;
    renderer.fillRect(r.x, r.y, r.w, r.h, kBannerFill);
    frame(renderer, r, 2 * s, kBannerEdge);
    testTag(renderer, r.x + 4 * s, r.y + 4 * s, s);
    // Centred 20 points right of the middle, because the tag takes up the left side as far as 62
    // points in.
    renderer.drawText("Banner test ad", r.x + r.w / 2 + 20 * s, r.y + r.h * 0.38f, 15 * s, kInk, TextAlign::Center);
    renderer.drawText(banner.unitId(), r.x + r.w / 2 + 20 * s, r.y + r.h * 0.75f, 10 * s, kBannerEdge,
                      TextAlign::Center);
}

void drawTestFullScreen(Renderer& renderer, const TestAdLayout& layout, const SimulatedFullScreenAd& ad,
                        double duration) {
    // The panel follows the renderer's size while the scale and the close button come from the
    // layout, so the layout must have been made for this same size.
    const float w = static_cast<float>(renderer.width());
    const float h = static_cast<float>(renderer.height());
    const float s = layout.scale;
    const bool rewarded = ad.kind() == AdKind::Rewarded;
    renderer.fillRect(0, 0, w, h, kShade);
    const PixelRect panel{24 * s, h * 0.25f, w - 48 * s, h * 0.42f};
    renderer.fillRect(panel.x, panel.y, panel.w, panel.h, kPanel);
    testTag(renderer, panel.x + 8 * s, panel.y + 8 * s, s);
    const float cx = w / 2;
    renderer.drawText(rewarded ? "Reward video" : "Interstitial", cx, panel.y + panel.h * 0.28f, 30 * s, kWhite,
                      TextAlign::Center);
    renderer.drawText("Simulated ad network", cx, panel.y + panel.h * 0.42f, 14 * s, kDim, TextAlign::Center);
    renderer.drawText(ad.unitId(), cx, panel.y + panel.h * 0.52f, 12 * s, kDim, TextAlign::Center);
    if (rewarded) {
        const double left = std::max(0.0, duration - ad.shownFor());
        // Rounding up makes 4.2 seconds left read as 5 s. The text never says 0 s, since at zero
        // it switches to the earned line.
        const std::string countdown = ad.rewardEarned() || left <= 0
                                          ? std::string("Reward earned")
                                          : "Reward in " + std::to_string(static_cast<int>(std::ceil(left))) + " s";
        renderer.drawText(countdown, cx, panel.y + panel.h * 0.70f, 20 * s, kWhite, TextAlign::Center);
        const PixelRect track{panel.x + 20 * s, panel.y + panel.h * 0.84f, panel.w - 40 * s, 8 * s};
        // A duration of zero or less counts as finished, which avoids a division by zero, and the
        // cap keeps the bar inside its track. After 3 of 5 seconds, 0.6 of the track is filled.
        const double done = duration > 0 ? std::min(1.0, ad.shownFor() / duration) : 1.0;
        renderer.fillRect(track.x, track.y, track.w, track.h, kTrack);
        renderer.fillRect(track.x, track.y, track.w * static_cast<float>(done), track.h, kProgress);
    } else {
        renderer.drawText("Tap the ad to click it, X to close", cx, panel.y + panel.h * 0.75f, 14 * s, kWhite,
                          TextAlign::Center);
    }
    // Drawn last so that neither the shade nor the panel covers it.
    closeButton(renderer, layout.closeButton, s);
}

}  // namespace platform::adsdk
