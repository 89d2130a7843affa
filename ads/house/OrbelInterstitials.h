#pragma once
// The house interstitial view: one full-screen house ad drawn from code. On its own overlay
// layer (sort order 100, above the house banner) it shows, over a white background, the
// ad's banner picture hanging from the top edge, a slide show of the sprite sheet's frames
// in the middle (each rests Banner_Delay seconds, then the sheet slides one frame to the
// left), and a decision bar on the bottom edge with a green button that opens the ad's
// link and a red one that closes the ad. Screen size or orientation changes re-lay it at
// the next frame, keeping the slide-show position.
//
// The creator makes a fresh object, adds the view, subscribes to its events and sets
// interstitialAd in the same frame; the view builds when it starts, before its first
// frame, and ends with its object (the creator destroys it on OnIntClosed or on hide).
// All timing is on the engine's real-time clock.
#include <cstdint>
#include <memory>
#include <optional>

#include "ads/house/HousePictures.h"
#include "ads/house/HouseViewParts.h"
#include "ads/house/HouseViewScaling.h"
#include "ads/vocabulary/FrameDelay.h"
#include "ads/vocabulary/OrbelLocalAd.h"
#include "engine/scene/Component.h"
#include "engine/Math.h"
#include "engine/scene/ObjectRef.h"
#include "engine/time/Routine.h"

namespace ui {
class Scaler;
class Texture;
}  // namespace ui

namespace orbel {

class OrbelInterstitials : public engine::ComponentOf<OrbelInterstitials> {
public:
    enum class ScalerMode : std::int32_t { Pixel = 0, ScreenHeight = 1 };
    enum class AnimationMode : std::int32_t { Display = 0, Moving = 1, Video = 2 };

    // The slide-show window's fit: the screen in UI units at FACTOR pixels per unit, the
    // margin, the room left beside the margin and the two bars, and the window for one
    // W × H frame scaled by s (first fit, then the refit that keeps it inside the room).
    struct SlideShowFit {
        int uiW = 0, uiH = 0, buffer = 0, availH = 0, availW = 0;
        int firstWidth = 0, firstHeight = 0;  // the window before the refit
        float s = 1;
        int picWidth = 0, picHeight = 0;
    };
    static SlideShowFit Fit(int SCREEN_WIDTH, int SCREEN_HEIGHT, float FACTOR, std::int32_t AD_WIDTH,
                            std::int32_t AD_HEIGHT, std::int32_t BUFFER_PERCENTAGE, std::int32_t W, std::int32_t H);

    std::shared_ptr<const OrbelLocalAd> interstitialAd;
    // The ad's pictures decoded ahead (HousePictures); without them the view decodes its own.
    std::optional<HouseAdTextures> preparedTextures;
    HouseViewEvent OnIntClicked;
    HouseViewEvent OnIntShown;
    HouseViewEvent OnIntClosed;
    engine::ObjectRef interstitialElements;
    ScalerMode current = ScalerMode::Pixel;
    AnimationMode currentMode = AnimationMode::Display;
    std::int32_t bufferPercentage = 2;  // margin around the slide show, % of adWidth per side
    std::int32_t iconBuffer = 10;       // icon inset, % of the button height
    HouseViewScaling scaling;           // screenWidth, screenHeight, width, height, screenMax, screenMin
    std::int32_t adWidth = 700;
    std::int32_t adHeight = 100;
    std::int32_t picWidth = 10;
    std::int32_t picHeight = 10;
    std::int32_t animatedFrames = 0;
    engine::ObjectRef InterstitialImg;  // "SlideShowAd", the sheet (also animatedInterstitial)
    engine::ObjectRef SlideShow;        // "Ad", the clipped window (also mask)
    engine::ObjectRef backgroundImg;
    engine::ObjectRef bannerStrech;
    engine::ObjectRef bannerStrech2;
    engine::ObjectRef expendedPos;      // the sheet's copy
    bool isWifi = false;
    float lastPos = 0;
    // How AdClicked opens the link; empty: the platform's opener.
    OrbelLocalAd::LinkOpener linkOpener;

    void start() override;

    void AdClicked();
    void CloseAd();
    engine::Vec2 GetFrame(float FRAMENUM, bool force);
    ui::Scaler* scaler() const;

    engine::Task<void> Initilize();
    engine::Task<void> UpdateScreenSize();
    engine::Task<void> AdAnimation();

private:
    void BuildInterstitial();
    void BuildBackground();
    void BuildLowerBanner();
    void BuildDecisionBanner();
    void BuildSlideShow();
    void ResizeBackground();
    void ResizeInterstitial();
    void ScaleCanvas();
    void SetCanvasScalerToConstantPixelSize();
    void SetCanvasScalerToScaleWithScreen();
    void ChooseSizes();
    void MakeSheetCopy();
    int uiUnits(int pixels) const;

    std::shared_ptr<ui::Texture> bannerTexture_;
    std::shared_ptr<ui::Texture> animatedTexture_;
    // One frame's size in the sheet; 0 when the record's size is not positive (no frames).
    std::int32_t frameWidth_ = 0;
    std::int32_t frameHeight_ = 0;
    float delay_ = FrameDelay::kDefaultSeconds;
};

}  // namespace orbel
