/*
 * Builds and runs a full-screen house ad on its own layer: the ad's picture at the top, a sliding
 * sprite-sheet show in the middle, and a bar with open and close buttons at the bottom. start
 * launches two routines: one waits for the ad, builds the elements and hands over to the endless
 * slide show, the other rescales when the screen changes. Sizes flow one way: the picture gives
 * the ad size, which gives the scale factor, then the window size, then the sheet's position. The
 * slide position lastPos is shared, so a resize in mid-slide keeps its place.
 */
#include "ads/house/OrbelInterstitials.h"

#include <cmath>

#include "ads/core/NetworkCheck.h"
#include "engine/time/Clock.h"
#include "engine/Engine.h"
#include "engine/scene/Object.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/ClipMask.h"
#include "engine/ui/Element.h"
#include "engine/ui/Focusable.h"
#include "engine/ui/Image.h"
#include "engine/ui/Layer.h"
#include "engine/ui/Resources.h"
#include "engine/ui/Scaler.h"
#include "engine/ui/Texture.h"
#include "engine/ui/TouchBlocker.h"
#include "engine/ui/UiSystem.h"
#include "platform/Log.h"

namespace orbel {

namespace {

constexpr int kSortOrder = 100;  // above the house banner's 99
constexpr float kSlideStep = 0.01f;  // frames per scrolling step
// With steps of 0.01 frame, a slide to the next frame takes about 100 steps, so its waits add up
// to about one second.
constexpr double kSlideStepSeconds = 0.01;

// Callers test the result for null, which lets the resize methods run while only part of the view
// has been built.
ui::Element* elementOf(const engine::ObjectRef& ref) { return ref.get<ui::Element>(); }

engine::Vec2 vec(std::int32_t x, std::int32_t y) { return {static_cast<float>(x), static_cast<float>(y)}; }

}  // namespace

ui::Scaler* OrbelInterstitials::scaler() const { return interstitialElements.get<ui::Scaler>(); }

// The layer does not exist yet, so this first ScaleCanvas only records the screen's numbers;
// Initilize scales again once there is a scaler to set.
void OrbelInterstitials::start() {
    ScaleCanvas();
    object().setName("InterstitialAd");
    engine().startRoutine(*this, Initilize());
    engine().startRoutine(*this, UpdateScreenSize());
}

// The record's Ad_Width × Ad_Height is one frame of the sheet. A record without a positive
// size has no frames: the slide-show window stays empty and nothing divides by zero.
void OrbelInterstitials::ChooseSizes() {
    const bool sized = interstitialAd->Ad_Width > 0 && interstitialAd->Ad_Height > 0;
    frameWidth_ = sized ? interstitialAd->Ad_Width : 0;
    frameHeight_ = sized ? interstitialAd->Ad_Height : 0;
    if (!sized) {
        platform::Log::warning("ads.house", "house interstitial " + interstitialAd->Ad_Id.value_or("(no id)") + ": frame size " +
                               std::to_string(interstitialAd->Ad_Width) + " x " +
                               std::to_string(interstitialAd->Ad_Height) +
                               " is not positive; showing the banner picture without a slide show");
    }
}

engine::Task<void> OrbelInterstitials::Initilize() {
    while (!interstitialAd) co_await engine::nextFrame();
    // Textures decoded ahead are moved out and the holder is cleared; otherwise the record
    // supplies them here, before anything is built, because the picture's size decides the layout.
    if (preparedTextures) {
        bannerTexture_ = std::move(preparedTextures->banner);
        animatedTexture_ = std::move(preparedTextures->animated);
        preparedTextures.reset();
    } else {
        bannerTexture_ = interstitialAd->GetTextureBanner();
        animatedTexture_ = interstitialAd->GetTextureAnimated();
    }
    ChooseSizes();
    delay_ = UsableDelay(interstitialAd->Banner_Delay, "house interstitial", interstitialAd->Ad_Id);

    engine::Object& elements = CreateViewLayer(scene(), object(), "InterstitialElements", kSortOrder);
    interstitialElements = elements.ref();
    // The ad covers the screen: while it is up no touch may reach the game or the UI
    // below, wherever it lands (the picture's and the buttons' own taps still count).
    elements.add<ui::TouchBlocker>();
    BuildInterstitial();
    // Scaling has to follow the build: the pixel factor depends on adWidth and adHeight, which
    // BuildLowerBanner may just have replaced with the real picture's size. In Pixel mode this
    // also fits every piece again at the new factor.
    ScaleCanvas();
    EnsureEventSystem(scene());
    OnIntShown.Raise(interstitialAd->Ad_Id);
    // Started last because the slide show needs the sheet element and the frame count that the
    // build has produced.
    engine().startRoutine(*this, AdAnimation());
}

// The order matters: BuildLowerBanner settles adWidth and adHeight, from which the decision bar
// takes its measurements and the slide show its free room.
void OrbelInterstitials::BuildInterstitial() {
    BuildBackground();
    BuildLowerBanner();
    BuildDecisionBanner();
    BuildSlideShow();
}

void OrbelInterstitials::BuildBackground() {
    engine::Object& background =
        CreateViewElement(scene(), *interstitialElements.get(), "Background", {0.5f, 0.5f}, {0, 0}, {0, 0});
    background.add<ui::Image>().texture = GetSolidTexture({1, 1, 1, 1});
    backgroundImg = background.ref();
}

// Anchored to the top edge (anchor y of 1), with offsets of half the ad's height downwards. The
// see-through strip runs behind the picture's row across the whole screen width.
void OrbelInterstitials::BuildLowerBanner() {
    engine::Object& elements = *interstitialElements.get();
    engine::Object& strip = CreateViewElement(scene(), elements, "StrechBanner", {0.5f, 1}, {0, 0}, {0, 0});
    engine::Object& banner =
        CreateViewElement(scene(), elements, "Banner", {0.5f, 1}, vec(0, -HouseDiv(adHeight, 2)), {0, 0});
    auto& image = banner.add<ui::Image>();
    image.texture = bannerTexture_;
    // A missing picture keeps the usual 700 × 100, so the bar and its buttons stay usable.
    if (!OrbelLocalAd::IsPlaceholder(*bannerTexture_)) {
        // From here on the real picture's size drives the scale factor, the strips, the decision
        // bar and the room left for the slide show.
        adWidth = bannerTexture_->width();
        adHeight = bannerTexture_->height();
        scaling.width = static_cast<float>(adWidth);
        scaling.height = static_cast<float>(adHeight);
        image.setNativeSize();
    } else {
        banner.get<ui::Element>()->size = vec(adWidth, adHeight);
    }
    banner.add<ui::Button>().addListener([this](engine::Object&) { AdClicked(); });

    strip.get<ui::Element>()->anchoredPosition = vec(0, -HouseDiv(adHeight, 2));
    strip.add<ui::Image>().texture = GetSolidTexture({0, 0, 0, 0.5f});
    bannerStrech = strip.ref();
    // Runs before the decision bar exists; its strip is still an empty reference here and is
    // passed over.
    ResizeBackground();
}

// Mirrors the picture's row at the bottom edge and uses the same width and height. The two buttons
// and their icons are sized as fractions of the bar.
void OrbelInterstitials::BuildDecisionBanner() {
    engine::Object& elements = *interstitialElements.get();
    engine::Object& strip =
        CreateViewElement(scene(), elements, "StrechBanner", {0.5f, 0}, vec(0, HouseDiv(adHeight, 2)), {0, 0});
    engine::Object& bar = CreateViewElement(scene(), elements, "DecisionBanner", {0.5f, 0},
                                            vec(0, HouseDiv(adHeight, 2)), vec(adWidth, adHeight));
    bar.add<ui::Image>().texture = GetSolidTexture({0, 0, 0, 1});
    bar.add<ui::Button>();  // takes taps that miss both buttons, so they do not reach the game
    strip.add<ui::Image>().texture = GetSolidTexture({0, 0, 0, 0.5f});
    bannerStrech2 = strip.ref();

    // For a 700 x 100 ad the buttons are 233 x 66 with centres 175 to the left and right of the
    // middle, which leaves a gap of about 117 between them.
    const std::int32_t bw = HouseDiv(adWidth, 3);
    const std::int32_t bh = HouseDiv(2 * adHeight, 3);
    engine::Object& open =
        CreateViewElement(scene(), bar, "OpenLink", {0.5f, 0.5f}, vec(-HouseDiv(adWidth, 4), 0), vec(bw, bh));
    open.add<ui::Image>().texture = GetSolidTexture({0, 0.75f, 0.33f, 1});
    open.add<ui::Button>().addListener([this](engine::Object&) { AdClicked(); });
    engine::Object& close =
        CreateViewElement(scene(), bar, "CloseAd", {0.5f, 0.5f}, vec(HouseDiv(adWidth, 4), 0), vec(bw, bh));
    close.add<ui::Image>().texture = GetSolidTexture({0.75f, 0.1f, 0, 1});
    close.add<ui::Button>().addListener([this](engine::Object&) { CloseAd(); });
    // Enter or Escape (pad A or B) closes the ad on a desktop.
    close.add<ui::Focusable>(ui::Focusable::Role::DefaultAndBack);

    // The icon is square: the button's height less iconBuffer percent of it.
    const std::int32_t side = bh - HouseNearestEven(static_cast<float>(iconBuffer * bh) / 100.0f);
    ui::Resources& resources = engine().ui().resources();
    CreateViewElement(scene(), open, "WebIcon", {0.5f, 0.5f}, {0, 0}, vec(side, side))
        .add<ui::Image>()
        .texture = resources.texture("OrbelAds/Web Broswer");
    CreateViewElement(scene(), close, "CloseIcon", {0.5f, 0.5f}, {0, 0}, vec(side, side))
        .add<ui::Image>()
        .texture = resources.texture("OrbelAds/Close Icon");
}

// The window clips the sheet, which is its child, so that one cell shows at a time. The sizes
// given here are provisional; ResizeInterstitial sets the real ones at the end.
void OrbelInterstitials::BuildSlideShow() {
    engine::Object& window =
        CreateViewElement(scene(), *interstitialElements.get(), "Ad", {0.5f, 0.5f}, {0, 0}, vec(picWidth, picHeight));
    engine::Object& sheet = CreateViewElement(scene(), window, "SlideShowAd", {1, 0}, {0, 0}, {0, 0});
    sheet.add<ui::Image>().texture = animatedTexture_;
    InterstitialImg = sheet.ref();
    window.add<ui::Image>().texture = GetSolidTexture({0, 0, 0, 1});
    window.add<ui::ClipMask>();
    SlideShow = window.ref();

    NetworkCheck network;
    isWifi = network.CheckWifiState() && interstitialAd->WiFiAd.has_value() && !interstitialAd->WiFiAd->empty();
    if (isWifi) scene().create("WiFi_AD", &window);
    // Needs SlideShow and InterstitialImg to be set already. Its call to GetFrame also fills in
    // animatedFrames for the animation routine.
    ResizeInterstitial();
}

// Screen pixels in UI units at the scaler's constant-pixel-size factor.
int OrbelInterstitials::uiUnits(int pixels) const {
    const ui::Scaler* s = scaler();
    const float f = s != nullptr ? s->scaleFactor() : 1.0f;
    // For example, 1080 pixels at a factor of 1.5 are 720 units; without a scaler, pixels and
    // units are equal.
    return HouseNearestEven(static_cast<float>(pixels) / f);
}

// Widths are twice the screen's, so these centred pieces run past both sides. A reference that is
// not set yet is skipped.
void OrbelInterstitials::ResizeBackground() {
    const int uiH = uiUnits(input().screen().height);
    const int uiW = uiUnits(input().screen().width);
    if (auto* background = elementOf(backgroundImg)) background->size = vec(2 * uiW, uiH);
    if (auto* strip = elementOf(bannerStrech)) strip->size = vec(2 * uiW, adHeight);
    if (auto* strip = elementOf(bannerStrech2)) strip->size = vec(2 * uiW, adHeight);
}

// Finds the largest window with the frame's proportions that fits between the two bars. Example:
// screen 1080 x 1920, factor 1.5, ad 700 x 100, buffer 5 percent, frame 500 x 600. The screen is
// 720 x 1280 units and the buffer 2 * 35 = 70, leaving 650 x 1010. The frame is taller than wide,
// so height comes first: 842 x 1010. That is too wide, so width decides: s = 1.3 and the window is
// 650 x 780.
OrbelInterstitials::SlideShowFit OrbelInterstitials::Fit(int SCREEN_WIDTH, int SCREEN_HEIGHT, float FACTOR,
                                                         std::int32_t AD_WIDTH, std::int32_t AD_HEIGHT,
                                                         std::int32_t BUFFER_PERCENTAGE, std::int32_t W,
                                                         std::int32_t H) {
    SlideShowFit fit;
    fit.buffer = 2 * HouseTrunc(static_cast<float>(BUFFER_PERCENTAGE * AD_WIDTH) / 100.0f);
    fit.uiH = HouseNearestEven(static_cast<float>(SCREEN_HEIGHT) / FACTOR);
    fit.uiW = HouseNearestEven(static_cast<float>(SCREEN_WIDTH) / FACTOR);
    // Two ad heights are taken off, one for the picture's row at the top and one for the decision
    // bar at the bottom.
    fit.availH = fit.uiH - fit.buffer - 2 * AD_HEIGHT;
    fit.availW = fit.uiW - fit.buffer;
    if (W <= 0 || H <= 0) return fit;  // no frame size: an empty window
    const float w = static_cast<float>(W);
    const float h = static_cast<float>(H);
    const float availH = static_cast<float>(fit.availH);
    const float availW = static_cast<float>(fit.availW);
    auto scaleBy = [&](float s) {
        fit.s = s;
        fit.picWidth = HouseNearestEven(s * w);
        fit.picHeight = HouseNearestEven(s * h);
    };
    if (W < H) {
        scaleBy(availH / h);
    } else if (W > H) {
        scaleBy(availW / w);
    } else {
        scaleBy(fit.availW > fit.availH ? availH / h : availW / w);
    }
    fit.firstWidth = fit.picWidth;
    fit.firstHeight = fit.picHeight;
    // The first pass filled one direction, so only the other can still overflow. Scaling to that
    // one makes s smaller, so the first direction keeps fitting and no third pass is needed.
    if (fit.picHeight > fit.availH) {
        scaleBy(availH / h);
    } else if (fit.picWidth > fit.availW) {
        scaleBy(availW / w);
    }
    return fit;
}

// The window and the whole sheet are scaled by the same s, so one cell of the sheet stays as large
// as the window. picWidth and picHeight must be updated before GetFrame, which computes positions
// from them.
void OrbelInterstitials::ResizeInterstitial() {
    float s = 1;
    if (auto* window = elementOf(SlideShow)) {
        const ui::Scaler* sc = scaler();
        const SlideShowFit fit = Fit(input().screen().width, input().screen().height,
                                     sc != nullptr ? sc->scaleFactor() : 1.0f, adWidth, adHeight, bufferPercentage,
                                     frameWidth_, frameHeight_);
        s = fit.s;
        picWidth = fit.picWidth;
        picHeight = fit.picHeight;
        window->anchoredPosition = {0, 0};
        window->size = vec(picWidth, picHeight);
    }
    if (auto* sheet = elementOf(InterstitialImg)) {
        const engine::Vec2 size = vec(HouseNearestEven(s * static_cast<float>(animatedTexture_->width())),
                                      HouseNearestEven(s * static_cast<float>(animatedTexture_->height())));
        sheet->anchoredPosition = {0, 0};
        sheet->size = size;
        if (auto* copy = elementOf(expendedPos)) copy->size = size;
        // Forced, because the copy's offset depends on the sheet's size and must be set again even
        // when the slide is not at the column that normally moves it.
        sheet->setLocalPosition(GetFrame(lastPos, true));
    }
}

// Turns a frame number, which may be fractional in mid-slide, into the sheet's local position.
// Example: 3 columns, 2 rows, window 650 x 780. Frame 0 has xr 2 and k 1, giving (650, -390);
// frame 4 has xr 1 and k 0, giving (0, 390). Frame 0.5 gives x 325, so the sheet moves left as the
// number grows. It also moves the sheet's copy and sets the frame count.
engine::Vec2 OrbelInterstitials::GetFrame(float FRAMENUM, bool force) {
    const bool sheet = animatedTexture_ != nullptr && !OrbelLocalAd::IsPlaceholder(*animatedTexture_);
    const std::int32_t columns = sheet ? HouseDiv(animatedTexture_->width(), frameWidth_) : 0;
    const std::int32_t rows = sheet ? HouseDiv(animatedTexture_->height(), frameHeight_) : 0;
    // No whole frame in the sheet: nothing to place (and no frames to count).
    if (columns <= 0 || rows <= 0) return {0, 0};
    const std::int32_t row = HouseDiv(HouseTrunc(FRAMENUM), columns);
    const float xr = static_cast<float>(columns - 1) - std::fmod(FRAMENUM, static_cast<float>(columns));
    const std::int32_t k = rows - row - 1;
    // xr is exactly 1 when a whole frame number falls in the last column but one, so the copy is
    // in place before the row's end slides past. In a sheet of two rows, k 1 raises it to put the
    // second row beside the first, and k 0 lowers it to put the first row beside the second.
    if (xr == 1.0f || force) {
        if (auto* copy = elementOf(expendedPos)) {
            if (k == 0) copy->setLocalPosition({copy->size.x, static_cast<float>(picHeight) - copy->size.y});
            if (k == 1) copy->setLocalPosition({copy->size.x, copy->size.y / static_cast<float>(rows)});
        }
    }
    // Counted once, from the first usable sheet; it stays 0 when there are no whole frames.
    if (animatedFrames == 0) animatedFrames = rows * columns;
    return vec(HouseTrunc(xr * static_cast<float>(picWidth)) - picWidth,
               HouseDiv(picHeight, 2) - HouseTrunc(static_cast<double>(k) * picHeight));
}

// Both the picture and the open button lead here. The click is reported before the link opens, and
// the ad stays up.
void OrbelInterstitials::AdClicked() {
    if (!interstitialAd) return;
    OnIntClicked.Raise(interstitialAd->Ad_Id);
    if (linkOpener) {
        interstitialAd->OpenLink(linkOpener);
    } else {
        interstitialAd->OpenLink();
    }
}

// Only reports the close; this method neither hides nor removes the view, so that is up to whoever
// subscribed to OnIntClosed.
void OrbelInterstitials::CloseAd() {
    if (interstitialAd) OnIntClosed.Raise(interstitialAd->Ad_Id);
}

void OrbelInterstitials::ScaleCanvas() {
    // Comes first because the pixel factor below reads screenMin.
    scaling.ScaleNumbers(input().screen());
    switch (current) {
        case ScalerMode::ScreenHeight: SetCanvasScalerToScaleWithScreen(); break;
        case ScalerMode::Pixel: SetCanvasScalerToConstantPixelSize(); break;
    }
}

void OrbelInterstitials::SetCanvasScalerToConstantPixelSize() {
    ui::Scaler* s = scaler();
    if (s == nullptr) return;
    // The factor is set before the two resize calls because both read it back from the scaler to
    // convert screen pixels into units.
    HouseViewScaling::SetConstantPixelSize(
        *s, HouseViewScaling::PixelScaleFactor(input().screen().dpi, static_cast<float>(adWidth),
                                               static_cast<float>(adHeight), scaling.screenMin));
    ResizeInterstitial();
    ResizeBackground();
}

void OrbelInterstitials::SetCanvasScalerToScaleWithScreen() {
    if (ui::Scaler* s = scaler()) HouseViewScaling::SetScaleWithScreen(*s, scaling.width, scaling.height);
}

engine::Task<void> OrbelInterstitials::UpdateScreenSize() {
    for (;;) {
        // Until the layer is built there is no scaler and nothing to rescale; Initilize scales for
        // itself when it gets there.
        if (scaling.ScreenChanged(input().screen()) && scaler() != nullptr) ScaleCanvas();
        co_await engine::nextFrame();
    }
}

// The sheet's copy sits one sheet-width to its right, so that sliding past a row's last
// frame brings the next row's first frame (or, after the last row, frame 0) into view.
void OrbelInterstitials::MakeSheetCopy() {
    engine::Object* sheet = InterstitialImg.get();
    // A sheet that already has a child keeps it, so a repeated call adds no second copy. Being a
    // child, the copy moves along with the sheet.
    if (sheet == nullptr || !sheet->children().empty()) return;
    const ui::Element& original = *sheet->get<ui::Element>();
    engine::Object& copy =
        CreateViewElement(scene(), *sheet, sheet->name() + "(Clone)", original.anchor, {0, 0}, original.size);
    copy.add<ui::Image>().texture = animatedTexture_;
    expendedPos = copy.ref();
    auto& rect = *copy.get<ui::Element>();
    rect.setLocalPosition({rect.size.x, 0});
}

// Alternates between resting on a whole frame for delay_ seconds and sliding to the next one. Each
// mode must wait on something, or this endless loop would never hand control back to the engine.
engine::Task<void> OrbelInterstitials::AdAnimation() {
    MakeSheetCopy();
    std::int32_t currentPosition = 0;
    const bool animatedLoop = true;
    while (animatedLoop) {
        // Looked up again on each pass because the element may have gone during the last wait.
        ui::Element* sheet = elementOf(InterstitialImg);
        switch (currentMode) {
            case AnimationMode::Display:
                // Repeated additions of 0.01 do not land exactly on whole numbers, so the position
                // is rounded to give GetFrame an exact frame.
                currentPosition = HouseNearestEven(lastPos);
                if (sheet != nullptr) sheet->setLocalPosition(GetFrame(static_cast<float>(currentPosition), false));
                co_await engine::waitRealSeconds(delay_);
                currentMode = AnimationMode::Moving;
                break;
            case AnimationMode::Moving:
                lastPos += kSlideStep;
                // With 6 frames in 3 columns, position 5.99 already shows the copy's frame 0
                // almost filling the window, so the jump back to 0 shows the same picture. With no
                // frames at all, the position returns to 0 at each step.
                if (lastPos >= static_cast<float>(animatedFrames)) lastPos = 0;
                if (sheet != nullptr) sheet->setLocalPosition(GetFrame(lastPos, false));
                co_await engine::waitRealSeconds(kSlideStepSeconds);
                // The test for 0 ends the slide from the last frame: after the wrap, lastPos can
                // never reach currentPosition + 1, and without it the show would keep sliding
                // without another rest.
                if (lastPos == 0 || lastPos >= static_cast<float>(currentPosition + 1)) {
                    currentMode = AnimationMode::Display;
                }
                break;
            case AnimationMode::Video: co_await engine::nextFrame(); break;
        }
    }
}

}  // namespace orbel
