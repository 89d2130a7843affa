/*
 * Shows a house banner at the bottom of the screen: a still picture that takes turns with the
 * frames of an animation sheet, moved behind a clipping window. One routine waits for the ad
 * record, takes its textures, fixes the sizes and delay, builds the elements and then starts the
 * playing loop; a second one rescales the layout when the screen changes. The order matters,
 * because the layout and the frame arithmetic read the sizes, and the loop reads the delay. A hide
 * ends the routines, and showing the banner again restarts only the playing loop, from the still
 * picture.
 */
#include "ads/house/OrbelBanner.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "ads/core/NetworkCheck.h"
#include "engine/time/Clock.h"
#include "engine/Engine.h"
#include "engine/scene/Object.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/ClipMask.h"
#include "engine/ui/Element.h"
#include "engine/ui/Image.h"
#include "engine/ui/Layer.h"
#include "engine/ui/Scaler.h"
#include "engine/ui/Texture.h"
#include "platform/Log.h"

namespace orbel {

namespace {

constexpr float kDefaultWidth = 700;
constexpr float kDefaultHeight = 100;
constexpr int kSortOrder = 99;  // below the house interstitial's 100
// The window's lower edge sits on the screen's with the usual 100-unit banner.
constexpr float kBannerY = 50;

}  // namespace

// Moves on by one frame plus the whole delays lost to a slow host, and carries the rest over.
// Example: delay 0.5, LastTime 10, now 11.75 and overFlow 0 give an overFlow of 1.25; two whole
// delays are skipped, 0.25 stays, and the final step makes it three frames. The caller must have
// waited at least one delay, and delay must be above zero because it is a divisor.
void OrbelBanner::AnimationStep(Playback& playback, float now, float t) {
    playback.overFlow += (now - playback.LastTime) - playback.delay;
    playback.LastTime = t;
    if (playback.overFlow >= playback.delay) {
        // Computed in double and capped: a tiny delay after a long stall must not overflow
        // the frame counter (any frame past the last ends the cycle alike).
        const double k = std::trunc(static_cast<double>(playback.overFlow) / playback.delay);
        // The cap leaves room for the final step: the frame reaches at most the largest value
        // minus 1 here, and the last line can still add 1.
        const double skipped = std::min<double>(k, std::numeric_limits<std::int32_t>::max() - 1 - playback.frame);
        playback.frame += static_cast<std::int32_t>(skipped);
        // The uncapped k is taken off, so what stays is less than one delay even when the frame
        // number was capped.
        playback.overFlow -= playback.delay * static_cast<float>(k);
    }
    playback.frame += 1;
}

// Columns times sheet height, divided by cell height. Example: a 2100 x 300 sheet with 700 x 100
// cells has 3 columns, and 3 * 300 / 100 gives 9 frames.
std::int32_t OrbelBanner::CountFrames(std::int32_t SHEET_WIDTH, std::int32_t SHEET_HEIGHT, std::int32_t AD_WIDTH,
                                      std::int32_t AD_HEIGHT) {
    return HouseDiv(HouseDiv(SHEET_WIDTH, AD_WIDTH) * SHEET_HEIGHT, AD_HEIGHT);
}

// Gives the sheet's offset that brings one cell into the window, with frames numbered from the top
// left, row by row. Example for a 2100 x 300 sheet with 700 x 100 cells: frame 0 gives (1400,
// -200), frame 4 is row 1, column 1 and gives (700, -100), and the last frame, 8, gives (0, 0).
engine::Vec2 OrbelBanner::FramePosition(std::int32_t FRAMENUM, std::int32_t SHEET_WIDTH, std::int32_t SHEET_HEIGHT,
                                        std::int32_t AD_WIDTH, std::int32_t AD_HEIGHT) {
    const std::int32_t columns = HouseDiv(SHEET_WIDTH, AD_WIDTH);
    const std::int32_t rows = HouseDiv(SHEET_HEIGHT, AD_HEIGHT);
    const std::int32_t r = HouseDiv(FRAMENUM, columns);
    const std::int32_t c = FRAMENUM - r * columns;
    return {static_cast<float>((columns - 1 - c) * AD_WIDTH), static_cast<float>((r + 1 - rows) * AD_HEIGHT)};
}

engine::Vec2 OrbelBanner::GetFrame(std::int32_t FRAMENUM) const {
    return FramePosition(FRAMENUM, animatedWidth, animatedHeight, frameWidth_, frameHeight_);
}

// Null until Initilize has made the layer, so callers must test it.
ui::Scaler* OrbelBanner::scaler() const { return bannerElements.get<ui::Scaler>(); }

void OrbelBanner::start() {
    // Provisional sizes, as the record may not be there yet; Initilize replaces them with the
    // window's final size.
    scaling.width = bannerAd ? static_cast<float>(bannerAd->Ad_Width) : kDefaultWidth;
    scaling.height = bannerAd ? static_cast<float>(bannerAd->Ad_Height) : kDefaultHeight;
    // There is no layer yet, so this call only brings the numbers in scaling up to date.
    ScaleCanvas();
    object().setName("BannerAd");
    engine().startRoutine(*this, Initilize());
    engine().startRoutine(*this, UpdateScreenSize());
}

void OrbelBanner::onEnable() {
    if (isEnabled) return;
    // Shown again after a hide: the cycle starts over with the still picture. The other two
    // routines ended with the hide and are not restarted.
    currState = AdState::Banner;
    engine().startRoutine(*this, PlayBanner());
}

// Marks the hide, so that the next onEnable knows the playing loop has ended and must be started
// again.
void OrbelBanner::onDisable() { isEnabled = false; }

// Sizes for layout. The record's Ad_Width × Ad_Height is the window and one sheet cell. A
// record without a positive size has no frames; its window takes the still picture's own
// size (or the usual 700 × 100 without a picture), so nothing divides by zero and the
// picture still shows.
void OrbelBanner::ChooseSizes() {
    const bool sized = bannerAd->Ad_Width > 0 && bannerAd->Ad_Height > 0;
    frameWidth_ = sized ? bannerAd->Ad_Width : 0;
    frameHeight_ = sized ? bannerAd->Ad_Height : 0;
    if (sized) {
        windowWidth_ = static_cast<float>(bannerAd->Ad_Width);
        windowHeight_ = static_cast<float>(bannerAd->Ad_Height);
        return;
    }
    // This reads the still picture, so the textures must have been taken before ChooseSizes is
    // called.
    const bool picture = !OrbelLocalAd::IsPlaceholder(*bannerTexture_);
    windowWidth_ = picture ? static_cast<float>(bannerTexture_->width()) : kDefaultWidth;
    windowHeight_ = picture ? static_cast<float>(bannerTexture_->height()) : kDefaultHeight;
    platform::Log::warning("ads.house", "house banner " + bannerAd->Ad_Id.value_or("(no id)") + ": size " +
                           std::to_string(bannerAd->Ad_Width) + " x " + std::to_string(bannerAd->Ad_Height) +
                           " is not positive; showing the still picture at " + std::to_string(int(windowWidth_)) +
                           " x " + std::to_string(int(windowHeight_)) + " without animation");
}

engine::Task<void> OrbelBanner::Initilize() {
    while (!bannerAd) co_await engine::nextFrame();
    if (preparedTextures) {
        // Textures prepared ahead are moved out and used once; without them they are made here
        // from the record.
        bannerTexture_ = std::move(preparedTextures->banner);
        animatedTexture_ = std::move(preparedTextures->animated);
        preparedTextures.reset();
    } else {
        bannerTexture_ = bannerAd->GetTextureBanner();
        animatedTexture_ = bannerAd->GetTextureAnimated();
    }
    ChooseSizes();
    // Must be set before PlayBanner starts, because the loop copies it once and AnimationStep
    // divides by it.
    delay_ = UsableDelay(bannerAd->Banner_Delay, "house banner", bannerAd->Ad_Id);
    // Replaces what start() took from the record, which may have been zero or negative.
    scaling.width = windowWidth_;
    scaling.height = windowHeight_;

    engine::Object& elements = CreateViewLayer(scene(), object(), "BannerElements", kSortOrder);
    // The reference comes before ScaleCanvas, which finds the scaler through it and would
    // otherwise change nothing.
    bannerElements = elements.ref();
    ScaleCanvas();
    elements.get<ui::Layer>()->sortOrder = kSortOrder;
    GetBanner();
    EnsureEventSystem(scene());
    // Raised only when the elements are built, so a listener finds a complete banner.
    OnBannerLoaded.Raise(bannerAd->Ad_Id);
    engine().startRoutine(*this, PlayBanner());
}

void OrbelBanner::GetBanner() {
    engine::Object& elements = *bannerElements.get();
    // The strip is a dark band behind the banner, twice scaling.screenMax wide so that it reaches
    // past both screen edges however the device is turned.
    engine::Object& strip = CreateViewElement(scene(), elements, "StrechBanner", {0.5f, 0}, {0, kBannerY},
                                              {2.0f * static_cast<float>(scaling.screenMax), windowHeight_});
    engine::Object& banner =
        CreateViewElement(scene(), elements, "Banner", {0.5f, 0}, {0, kBannerY}, {windowWidth_, windowHeight_});
    // The mask cuts the sheet, a child of the banner, down to the window, so that only one cell
    // shows.
    banner.add<ui::ClipMask>();
    banner.add<ui::Image>().texture = bannerTexture_;
    auto& button = banner.add<ui::Button>();

    strip.add<ui::Image>().texture = GetSolidTexture({0, 0, 0, 0.5f});
    bannerStrech = strip.ref();
    ResizeBackground();

    NetworkCheck network;
    // A null and an empty WiFiAd both mean that the ad has no Wi-Fi variant.
    isWifi = network.CheckWifiState() && bannerAd->WiFiAd.has_value() && !bannerAd->WiFiAd->empty();
    if (isWifi) scene().create("WiFi_AD", &banner);

    // The sheet hangs from the window's lower right corner, which is why FramePosition gives (0,
    // 0) for the last cell.
    engine::Object& ad = CreateViewElement(scene(), banner, "AD", {1, 0}, {0, 0}, {0, 0}, {1, 0});
    auto& image = ad.add<ui::Image>();
    image.texture = animatedTexture_;
    animatedBanner = ad.ref();
    // A placeholder sheet is no sheet: it has no frames.
    const bool sheet = !OrbelLocalAd::IsPlaceholder(*animatedTexture_);
    animatedHeight = sheet ? animatedTexture_->height() : 0;
    animatedWidth = sheet ? animatedTexture_->width() : 0;
    animatedFrames = CountFrames(animatedWidth, animatedHeight, frameWidth_, frameHeight_);
    // GetFrame reads the sheet sizes set just above. The sheet waits at its first frame, switched
    // off, until the first still period is over.
    ad.get<ui::Element>()->anchoredPosition = GetFrame(0);
    image.setEnabled(false);
    // FramePosition counts in sheet pixels, so the sheet must be laid out at its own size.
    image.setNativeSize();

    button.addListener([this](engine::Object&) { AdClicked(); });
}

void OrbelBanner::AdClicked() {
    if (!bannerAd) return;
    // The click is reported before the link is opened, since opening it may send the app to the
    // background.
    OnBannerClicked.Raise(bannerAd->Ad_Id);
    if (linkOpener) {
        bannerAd->OpenLink(linkOpener);
    } else {
        bannerAd->OpenLink();
    }
}

void OrbelBanner::ScaleCanvas() {
    // The numbers come first because the scaler modes and the strip's width below are worked out
    // from them.
    scaling.ScaleNumbers(input().screen());
    switch (current) {
        case ScalerMode::ConstantPhysicalSize: SetCanvasScalerToConstantPhysicalSize(); break;
        case ScalerMode::ScreenHeight: SetCanvasScalerToScaleWithScreen(); break;
        case ScalerMode::Pixel: SetCanvasScalerToConstantPixelSize(); break;
    }
    ResizeBackground();
}

void OrbelBanner::SetCanvasScalerToConstantPixelSize() {
    ui::Scaler* s = scaler();
    if (s == nullptr) return;
    HouseViewScaling::SetConstantPixelSize(
        *s, HouseViewScaling::PixelScaleFactor(input().screen().dpi, windowWidth_, windowHeight_, scaling.screenMin));
}

void OrbelBanner::SetCanvasScalerToScaleWithScreen() {
    if (ui::Scaler* s = scaler()) HouseViewScaling::SetScaleWithScreen(*s, scaling.width, scaling.height);
}

void OrbelBanner::SetCanvasScalerToConstantPhysicalSize() {
    if (ui::Scaler* s = scaler()) HouseViewScaling::SetConstantPhysicalSize(*s, windowHeight_ * 2);
}

void OrbelBanner::ResizeBackground() {
    if (scaler() == nullptr) return;
    if (auto* strip = bannerStrech.get<ui::Element>()) {
        strip->size = {2.0f * static_cast<float>(scaling.screenMax), windowHeight_};
    }
}

engine::Task<void> OrbelBanner::UpdateScreenSize() {
    for (;;) {
        // The screen is compared on every frame, even before the layer exists. A change seen that
        // early needs no action here, as Initilize scales the layer itself when it makes it.
        if (scaling.ScreenChanged(input().screen()) && scaler() != nullptr) ScaleCanvas();
        co_await engine::nextFrame();
    }
}

engine::Task<void> OrbelBanner::PlayBanner() {
    // The playback state belongs to this run of the loop, so a restart after a hide carries over
    // no frame number or surplus time.
    Playback playback;
    playback.delay = delay_;
    const bool continueAdLoop = true;
    for (;;) {
        switch (currState) {
            case AdState::Banner: {
                playback.frame = 0;
                playback.overFlow = 0;
                if (engine::Object* ad = animatedBanner.get()) {
                    ad->get<ui::Image>()->setEnabled(false);
                    ad->get<ui::Element>()->anchoredPosition = GetFrame(0);
                }
                // Taken before the wait, so one delay has already passed when the animation begins
                // and its first frame is handled without a second wait.
                playback.LastTime = time().realtime();
                co_await engine::waitRealSeconds(delay_);
                currState = AdState::Animation;
                if (auto* ad = animatedBanner.get<ui::Image>()) ad->setEnabled(true);
                co_await engine::nextFrame();
                break;
            }
            case AdState::Animation: {
                const float now = time().realtime();
                if (now - playback.LastTime < playback.delay) {
                    co_await engine::nextFrame();
                    break;
                }
                // Tested only after a full delay, so the last frame is seen as long as the others.
                // With 9 frames, frame 8 is placed, the step makes it 9, and one delay later the
                // cycle ends. A sheet without frames goes straight back to the still picture.
                if (playback.frame >= animatedFrames) {
                    currState = AdState::Banner;
                    continue;  // the still picture again, in this frame
                }
                // The current frame is placed before AnimationStep picks the next, so the cycle
                // starts with frame 0. The reference is tested each time because the element may
                // be gone.
                if (auto* ad = animatedBanner.get<ui::Element>()) ad->anchoredPosition = GetFrame(playback.frame);
                AnimationStep(playback, now, time().realtime());
                co_await engine::nextFrame();
                break;
            }
            case AdState::Video: co_await engine::nextFrame(); break;
        }
        if (!continueAdLoop) co_return;
    }
}

}  // namespace orbel
