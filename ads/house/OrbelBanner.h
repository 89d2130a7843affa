#pragma once
// The house banner view: one house ad drawn from code at the bottom of the screen. On its
// own overlay layer (sort order 99, under the house interstitial) it puts a half-transparent
// strip across the screen, the ad's still picture in a clipped window, and a frame
// animation from the ad's sprite sheet that plays inside the window at intervals. A tap on
// the window raises OnBannerClicked and opens the ad's link. The layout follows screen size
// and orientation changes while the view has not been hidden and shown again.
//
// The creator makes an empty object, adds the view, sets bannerAd and subscribes to the
// events in the same frame; the view builds when it starts, before its first frame. It
// shows and hides with its object's active flag and ends with the object. All timing is
// on the engine's real-time clock.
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

class OrbelBanner : public engine::ComponentOf<OrbelBanner> {
public:
    enum class ScalerMode : std::int32_t { Pixel = 0, ScreenHeight = 1, ConstantPhysicalSize = 2 };
    enum class AdState : std::int32_t { Banner = 0, Animation = 1, Video = 2 };

    // The playback routine's variables, and the step that follows the showing of a frame:
    // lateness since the last step is added to overFlow, and whole delays of lateness are
    // caught up by skipping that many frames.
    struct Playback {
        std::int32_t frame = 0;
        float delay = 0;
        float LastTime = 0;
        float overFlow = 0;
    };
    static void AnimationStep(Playback& playback, float now, float t);
    // ((SHEET_WIDTH div AD_WIDTH) × SHEET_HEIGHT) div AD_HEIGHT: columns × rows of the sheet.
    static std::int32_t CountFrames(std::int32_t SHEET_WIDTH, std::int32_t SHEET_HEIGHT, std::int32_t AD_WIDTH,
                                    std::int32_t AD_HEIGHT);
    // Anchored position of the sheet (pinned by its lower-right corner) that shows frame
    // FRAMENUM: frames left to right, rows top to bottom.
    static engine::Vec2 FramePosition(std::int32_t FRAMENUM, std::int32_t SHEET_WIDTH, std::int32_t SHEET_HEIGHT,
                                      std::int32_t AD_WIDTH, std::int32_t AD_HEIGHT);

    std::shared_ptr<const OrbelLocalAd> bannerAd;
    // The ad's pictures decoded ahead (HousePictures); without them the view decodes its own.
    std::optional<HouseAdTextures> preparedTextures;
    HouseViewEvent OnBannerLoaded;
    HouseViewEvent OnBannerClicked;
    engine::ObjectRef bannerElements;
    ScalerMode current = ScalerMode::Pixel;
    HouseViewScaling scaling;  // screenWidth, screenHeight, width, height, screenMax, screenMin
    std::int32_t animatedFrames = 0;
    engine::ObjectRef animatedBanner;  // "AD"; hidden by disabling its image
    engine::ObjectRef bannerStrech;    // "StrechBanner"
    std::int32_t animatedHeight = 0;
    std::int32_t animatedWidth = 0;
    bool isWifi = false;
    bool isEnabled = true;
    AdState currState = AdState::Banner;
    // How AdClicked opens the link; empty: the platform's opener.
    OrbelLocalAd::LinkOpener linkOpener;

    void start() override;
    void onEnable() override;
    void onDisable() override;

    void AdClicked();
    engine::Vec2 GetFrame(std::int32_t FRAMENUM) const;
    ui::Scaler* scaler() const;
    // The banner window's size in UI units: the ad's size, or see ChooseSizes for a record without one.
    engine::Vec2 windowSize() const { return {windowWidth_, windowHeight_}; }

    engine::Task<void> Initilize();
    engine::Task<void> UpdateScreenSize();
    engine::Task<void> PlayBanner();

private:
    void ScaleCanvas();
    void ResizeBackground();
    void SetCanvasScalerToConstantPixelSize();
    void SetCanvasScalerToScaleWithScreen();
    void SetCanvasScalerToConstantPhysicalSize();
    void GetBanner();
    void ChooseSizes();

    std::shared_ptr<ui::Texture> bannerTexture_;
    std::shared_ptr<ui::Texture> animatedTexture_;
    // The window's size for layout, and one cell's size for the sheet (0 when the record's
    // size is not positive: no frames).
    float windowWidth_ = 700;
    float windowHeight_ = 100;
    std::int32_t frameWidth_ = 0;
    std::int32_t frameHeight_ = 0;
    float delay_ = FrameDelay::kDefaultSeconds;
};

}  // namespace orbel
