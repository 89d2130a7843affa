#pragma once
// How the simulated SDK's test ads look: where they sit on a screen of a given size (used
// for drawing and for taps alike) and how they are drawn with plain rectangles and text.
#include "platform/video/Renderer.h"
#include "platform/adsdk/AdSdkTypes.h"

namespace platform::adsdk {

class SimulatedBanner;
class SimulatedFullScreenAd;

struct TestAdLayout {
    float scale = 1;        // pixels per point: the screen's width over 360 points
    PixelRect banner;       // the banner, centred at the bottom of the screen
    PixelRect closeButton;  // a full-screen ad's close button, top right

    static TestAdLayout of(int width, int height, AdSize bannerSize);
};

void drawTestBanner(Renderer& renderer, const TestAdLayout& layout, const SimulatedBanner& banner);
// `duration`: a reward video's length, for its countdown.
void drawTestFullScreen(Renderer& renderer, const TestAdLayout& layout, const SimulatedFullScreenAd& ad,
                        double duration);

}  // namespace platform::adsdk
