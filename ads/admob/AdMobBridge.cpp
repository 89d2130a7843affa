/*
 * Drives the ad SDK for one scene object: it requests, shows and removes banner, interstitial and
 * rewarded ads and translates SDK events into calls on the event router. InitilizeModule has to
 * run first, since it supplies the SDK, the router and the unit ids. Banner calls act on the SDK
 * directly, while a full-screen show is first accepted by its loader and then carried out by a
 * routine that calls back into the Request and Show methods here. The loader's showPending and
 * onScreen flags decide whether a show goes ahead and whether its end is reported.
 */
#include "ads/admob/AdMobBridge.h"

#include <utility>

#include "ads/admob/AdMobTouchArea.h"
#include "ads/core/InvalidOperationError.h"
#include "ads/core/OrbelAdHandlers.h"
#include "ads/core/SettingsAsset.h"
#include "ads/vocabulary/AdSetting.h"
#include "engine/time/Clock.h"
#include "engine/Engine.h"
#include "engine/input/Input.h"
#include "engine/scene/Object.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Dispatcher.h"
#include "engine/ui/Element.h"
#include "engine/ui/HitTesting.h"
#include "engine/ui/Layer.h"
#include "platform/Log.h"

namespace orbel {

namespace {

using platform::adsdk::AdError;
using platform::adsdk::AdValue;
using platform::adsdk::InterstitialAd;
using platform::adsdk::Reward;
using platform::adsdk::RewardedAd;

// The network's ads carry no ids of ours.
const std::optional<std::string> kNoId;

// Keeps "no error given" apart from an error with empty text: a load can fail without an AdError,
// and the router then gets nullopt.
std::optional<std::string> errorText(const std::optional<AdError>& error) {
    return error ? std::optional<std::string>(error->toString()) : std::nullopt;
}

// The refusal of a show of `kind` (Banner, Interstitial, Reward; its settings fields end in
// `field`), with the line naming those fields.
InvalidOperationError noValidId(const std::string& module, const char* kind, const char* field) {
    // The kind and the field differ because the settings shorten one of them: "Interstitial" with
    // "Int" names AndroidInt and iOSInt.
    return InvalidOperationError(
        module + " ERROR 01: No Valid ID for " + kind +
            " Ad\nPlease Add the correct ID's in \"Orbel Ads\" -> \"AdMob Settings\"",
        settingLine(std::string("Android") + field + " (Google, Amazon) or iOS" + field + " (Apple)",
                    OrbelDatabaseIds::AdSetting::AdMob));
}

}  // namespace

// Hands each loader its limits and the callbacks through which it reads the clock, looks at the
// held ad, requests, shows and reports. The lambdas capture this and read the members when they
// are called, so adHandler may still be null here. requestLimit is declared before both loaders
// and so already has its value of 10 when they are built; the rewarded loader's extra one makes
// that 11.
AdMobBridge::AdMobBridge()
    : interstitials({OrbelDatabaseIds::AdType::Interstitial, 0, "Waiting for ad to load", false},
                    {[this] { return now(); }, [this] { return adMobInterstitial.get(); },
                     [this] { RequestAdMobInterstitial(); }, [this] { ShowAdMobInterstital(); },
                     [this](const std::string& why) { adHandler->OnInterstitialFailedToLoad(moduleId, why); },
                     [this] { adHandler->OnInterstitialClosed(moduleId, kNoId); },
                     [this] { noteBudgetUsedUp(OrbelDatabaseIds::AdType::Interstitial); }},
                    requestLimit),
      rewards({OrbelDatabaseIds::AdType::Reward, 1, "", true},
              {[this] { return now(); }, [this] { return adMobRewardedAd.get(); }, [this] { RequestAdMobRewardAd(); },
               [this] { ShowAdMobReward(); },
               [this](const std::string& why) { adHandler->OnRewardFailedToLoad(moduleId, why); },
               [this] { adHandler->OnRewardClosed(moduleId, kNoId); },
               [this] { noteBudgetUsedUp(OrbelDatabaseIds::AdType::Reward); }},
              requestLimit) {}

// Real time rather than game time, so the loaders' timeouts and request windows do not depend on
// the game's time scale.
double AdMobBridge::now() const { return time().realSecondsExact(); }

void AdMobBridge::InitilizeModule(OrbelAdHandlers& AD_HANDLER, const std::string& BANNER_ID, const std::string& INT_ID,
                                  const std::string& REWARD_ID, std::unique_ptr<platform::adsdk::AdSdk> SDK) {
    // The SDK, the touch areas, the router and the ids are all in place before initialize() is
    // called, because its callback uses them and must find them ready whenever it runs.
    sdk_ = std::move(SDK);
    sdk_->setEventsOnGameThread(true);
    makeTouchAreas();
    adHandler = &AD_HANDLER;
    bannerAdmobUnitId = BANNER_ID;
    interstitialAdmobUnitId = INT_ID;
    rewardAdmobUnitId = REWARD_ID;
    sdk_->initialize([this] {
        // Both kinds are loaded ahead of the first show, and a kind without an id is skipped. The
        // rewarded run has no show pending at this point, so it can load a video but
        // ShowAdMobReward will not put it on screen.
        if (!interstitialAdmobUnitId.empty()) RequestAdMobInterstitial();
        if (!rewardAdmobUnitId.empty()) engine().startRoutine(*this, LoadAdMobReward());
        platform::Log::info("ads.network", "AdMob Initilized");
    });
    platform::Log::info("ads.network", "AdMob Primed");
}

// --- Frame, drawing and taps ---

void AdMobBridge::update() {
    // The component can be in the scene before InitilizeModule has given it an SDK; a clone starts
    // that way too.
    if (!sdk_) return;
    // Polling comes first because the events it delivers can put an ad up or take one down, and
    // the touch areas should follow that in the same frame.
    sdk_->poll();
    syncTouchAreas();
}

void AdMobBridge::makeTouchAreas() {
    // A second call keeps the existing layer, so there is never a duplicate catching the same
    // touches.
    if (touchLayer_.get() != nullptr) return;
    engine::Scene& s = scene();
    engine::Object& layer = s.create("AdMobTouches", &object());
    layer.add<ui::Layer>().sortOrder = kTouchLayerOrder;
    layer.add<ui::HitTesting>();
    auto& screen = layer.add<AdMobTouchArea>();
    screen.touched = [this](engine::Vec2 pixels) { touched(pixels); };
    // Both areas start disabled and are switched on by syncTouchAreas; an enabled full-screen area
    // with no ad up would swallow the game's input.
    screen.setEnabled(false);
    engine::Object& banner = s.create("AdMobBannerArea", &layer);
    auto& rect = banner.add<ui::Element>();
    // With anchor and pivot both at the bottom left corner, anchoredPosition is simply the
    // distance of the banner's lower left corner from that of the screen, which syncTouchAreas
    // relies on.
    rect.anchor = {0, 0};
    rect.pivot = {0, 0};
    auto& bannerTouch = banner.add<AdMobTouchArea>();
    bannerTouch.touched = [this](engine::Vec2 pixels) { touched(pixels); };
    bannerTouch.setEnabled(false);
    touchLayer_ = layer.ref();
    bannerArea_ = banner.ref();
    // Touches reach the areas through a dispatcher, so one is created only if the scene has none;
    // an existing one is shared.
    if (ui::Dispatcher::find(s) == nullptr) s.create("EventSystem").add<ui::Dispatcher>();
}

void AdMobBridge::syncTouchAreas() {
    auto* screen = touchLayer_.get<AdMobTouchArea>();
    auto* banner = bannerArea_.get<AdMobTouchArea>();
    // Also covers calls made before the areas exist or after their objects have been destroyed.
    if (!sdk_ || screen == nullptr || banner == nullptr) return;
    const platform::adsdk::AdSdk::TouchAreas areas = sdk_->touchAreas();
    screen->setEnabled(areas.fullScreen);
    banner->setEnabled(areas.banner.has_value());
    if (areas.banner) {
        // The SDK's screen counts from the top left, the UI's from the bottom left; the
        // layer has no scaler, so a unit is a pixel.
        const platform::adsdk::PixelRect& r = *areas.banner;
        auto* rect = bannerArea_.get<ui::Element>();
        // Subtracting the height as well turns the top edge into the bottom edge: on a screen 1920
        // high, a banner at y 1770 with height 150 lands at 1920 - 1770 - 150 = 0, the bottom of
        // the screen.
        rect->anchoredPosition = {r.x, static_cast<float>(input().screen().height) - r.y - r.h};
        rect->size = {r.w, r.h};
    }
}

void AdMobBridge::touched(engine::Vec2 pixels) {
    // The same flip in the other direction, for a point without height: a touch 100 above the
    // bottom of a 1920 high screen is passed on as y 1820.
    if (sdk_) sdk_->tap(pixels.x, static_cast<float>(input().screen().height) - pixels.y);
}

void AdMobBridge::drawOverlay(platform::Renderer& renderer) {
    if (sdk_) sdk_->draw(renderer);
}

void AdMobBridge::onDestroy() {
    // The ads are taken down while sdk_ is still alive; the members themselves are released later,
    // with the bridge.
    if (adMobBannerView) adMobBannerView->destroy();
    if (adMobInterstitial) adMobInterstitial->destroy();
    if (adMobRewardedAd) adMobRewardedAd->destroy();
}

// --- Banner ---

void AdMobBridge::ShowBannerAd() {
    // Thrown before any state changes, so a refused show leaves no flag set and sends no report.
    if (bannerAdmobUnitId.empty()) throw noValidId(currentModule, "Banner", "Banner");
    // The first show, or the first after DestroyBannerAd, creates and loads a view. Later ones
    // reuse the view that HideBannerAd kept, without a new request.
    if (newAd) {
        RequestAdMobBanner();
    } else if (hidden && adMobBannerView) {
        adMobBannerView->show();
    }
    syncTouchAreas();
    // Reported for the call itself, without waiting for the load; the outcome of the load arrives
    // separately as loaded or failed.
    HandleBannerOnAdShown();
}

void AdMobBridge::RequestAdMobBanner() {
    if (newAd) {
        adMobBannerView = sdk_->createBanner(bannerAdmobUnitId, platform::adsdk::AdSize::Banner(),
                                             platform::adsdk::AdPosition::Bottom);
        if (adMobBannerView) {
            // The handlers are attached before load() so that no event of the first load can be
            // missed. A view that already exists keeps its handlers and is only loaded again.
            platform::adsdk::BannerEvents& events = adMobBannerView->events();
            events.loaded = [this] { HandleBannerOnAdLoaded(); };
            events.failedToLoad = [this](const AdError& error) { HandleBannerOnAdFailedToLoad(error); };
            events.paid = [this](const AdValue& value) { HandleBannerOnAdPaid(value); };
            events.impression = [this] { HandleBannerOnImpression(); };
            events.clicked = [this] { HandleBannerOnAdClicked(); };
            events.opened = [this] { HandleBannerOnAdOpened(); };
            events.closed = [this] { HandleBannerOnAdClosed(); };
        }
    }
    if (adMobBannerView) adMobBannerView->load({});
    newAd = false;
}

void AdMobBridge::HideBannerAd() {
    hidden = true;
    if (adMobBannerView) adMobBannerView->hide();
    // Done now rather than at the next update(), so that the area the banner leaves goes back to
    // the game at once.
    syncTouchAreas();
    HandleBannerOnAdHidden();
}

void AdMobBridge::DestroyBannerAd() {
    if (adMobBannerView) {
        adMobBannerView->destroy();
        adMobBannerView.reset();
    }
    // Makes the next show create a fresh view instead of looking for the destroyed one.
    newAd = true;
    syncTouchAreas();
    HandleBannerOnAdClosed();
}

void AdMobBridge::HandleBannerOnAdLoaded() { adHandler->OnBannerLoaded(moduleId, kNoId); }
void AdMobBridge::HandleBannerOnAdFailedToLoad(const std::optional<AdError>& error) {
    adHandler->OnBannerFailedToLoad(moduleId, errorText(error));
}
void AdMobBridge::HandleBannerOnAdPaid(const AdValue& value) {
    adHandler->OnBannerPaid(moduleId, value.value, value.currencyCode, kNoId);
}
void AdMobBridge::HandleBannerOnImpression() { adHandler->OnBannerImpression(moduleId, kNoId); }
void AdMobBridge::HandleBannerOnAdClicked() { adHandler->OnBannerClicked(moduleId, kNoId); }
void AdMobBridge::HandleBannerOnAdOpened() { adHandler->OnBannerOpened(moduleId, kNoId); }
void AdMobBridge::HandleBannerOnAdClosed() { adHandler->OnBannerClosed(moduleId, kNoId); }
void AdMobBridge::HandleBannerOnAdShown() { adHandler->OnBannerShown(moduleId, kNoId); }
void AdMobBridge::HandleBannerOnAdHidden() { adHandler->OnBannerHidden(moduleId, kNoId); }

// --- Interstitial ---

void AdMobBridge::ShowInterstitialAd() {
    if (interstitialAdmobUnitId.empty()) throw noValidId(currentModule, "Interstitial", "Int");
    // One show at a time: pending, or on screen until its close.
    if (!interstitials.ask()) return;
    engine().startRoutine(*this, LoadAdMobInterstital());
}

void AdMobBridge::RequestAdMobInterstitial() {
    // Only one interstitial is held at a time, so the previous one is given up before its
    // successor is requested.
    if (adMobInterstitial) {
        adMobInterstitial->destroy();
        adMobInterstitial.reset();
    }
    // Each request has its own outcome, shared with the callback, so that a late answer marks the
    // request it belongs to and not a newer one.
    auto outcome = interstitials.newRequest();
    sdk_->loadInterstitial(interstitialAdmobUnitId, {},
                           [this, outcome](std::shared_ptr<InterstitialAd> ad, std::optional<AdError> error) {
                               // An ad that arrives together with an error counts as failed and is
                               // not kept.
                               if (!ad || error) {
                                   outcome->failed = true;
                                   HandleInterstitialOnAdFailedToLoad(error);
                                   return;
                               }
                               HandleInterstitialOnAdLoaded();
                               adMobInterstitial = std::move(ad);
                               attachInterstitialHandlers();
                           });
}

void AdMobBridge::attachInterstitialHandlers() {
    platform::adsdk::FullScreenEvents& events = adMobInterstitial->events();
    events.paid = [this](const AdValue& value) { HandleInterstitialOnAdPaid(value); };
    events.impression = [this] { HandleInterstitialOnImpression(); };
    events.clicked = [this] { HandleInterstitialOnAdClicked(); };
    events.opened = [this] { HandleInterstitialOnAdOpened(); };
    events.closed = [this] { HandleInterstitialOnAdClosed(); };
    // A show that fails is reported like a failed load and, so that the game does not wait
    // for ever, as the end of that show.
    events.failedToShow = [this](const AdError& error) {
        HandleInterstitialOnAdFailedToLoad(error);
        closeInterstitialShow();
    };
}

// Despite the name this run also shows: once an ad can be shown, the loader calls
// ShowAdMobInterstital.
engine::Task<void> AdMobBridge::LoadAdMobInterstital() { return interstitials.run(); }

void AdMobBridge::noteBudgetUsedUp(OrbelDatabaseIds::AdType type) {
    const std::string reason = "request budget used up";
    platform::Log::warning("ads.network", "OrbelAds: " + OrbelDatabaseIds::memberName(type) + " failed to load from AdMob: " + reason);
    // The router is null until InitilizeModule has run. This only records the reason; ending a
    // waiting show is left to the loader.
    if (adHandler != nullptr) adHandler->inspectorLog()->setReason(type, reason);
}

void AdMobBridge::ShowAdMobInterstital() {
    // HideInterstitial may have cancelled the show while the ad was loading; the ad then stays
    // held for a later show.
    if (!interstitials.showPending) return;
    adHandler->OnInterstitialShown(moduleId, kNoId);
    // Set before show(), because a failure reported from within that call must find the flag set
    // for closeInterstitialShow to report the end.
    interstitials.onScreen = true;
    adMobInterstitial->show();
    interstitials.showPending = false;
    syncTouchAreas();
}

void AdMobBridge::HideInterstitial() {
    // With a show still pending nothing is on screen, so the ad is kept and only the pending flag
    // is cleared. Neither case sends a closed report from here.
    if (adMobInterstitial && !interstitials.showPending) {
        adMobInterstitial->destroy();
        interstitials.onScreen = false;  // taken off the screen by the caller, who knows it is over
    }
    interstitials.showPending = false;
    syncTouchAreas();
}

void AdMobBridge::closeInterstitialShow() {
    // The flag is read and cleared in one step before the router is called, so a second end of the
    // same show reports nothing and a new show can be asked for from inside the closed report.
    if (std::exchange(interstitials.onScreen, false)) adHandler->OnInterstitialClosed(moduleId, kNoId);
}

void AdMobBridge::HandleInterstitialOnAdLoaded() { adHandler->OnInterstitialLoaded(moduleId, kNoId); }
void AdMobBridge::HandleInterstitialOnAdFailedToLoad(const std::optional<AdError>& error) {
    adHandler->OnInterstitialFailedToLoad(moduleId, errorText(error));
}
void AdMobBridge::HandleInterstitialOnAdPaid(const AdValue& value) {
    adHandler->OnInterstitialPaid(moduleId, value.value, value.currencyCode, kNoId);
}
void AdMobBridge::HandleInterstitialOnImpression() { adHandler->OnInterstitialImpression(moduleId, kNoId); }
void AdMobBridge::HandleInterstitialOnAdClicked() { adHandler->OnInterstitialClicked(moduleId, kNoId); }
void AdMobBridge::HandleInterstitialOnAdOpened() { adHandler->OnInterstitialOpened(moduleId, kNoId); }

void AdMobBridge::HandleInterstitialOnAdClosed() {
    // The next ad is requested before the close is reported, so a show asked for in response finds
    // a load already under way.
    RequestAdMobInterstitial();
    closeInterstitialShow();
}

// --- Reward video ---

void AdMobBridge::ShowRewardVideo() {
    if (rewardAdmobUnitId.empty()) throw noValidId(currentModule, "Reward", "Reward");
    // Refused while a rewarded show is pending or on screen, so one show cannot start two runs.
    if (!rewards.ask()) return;
    engine().startRoutine(*this, LoadAdMobReward());
}

void AdMobBridge::RequestAdMobRewardAd() {
    if (adMobRewardedAd) {
        adMobRewardedAd->destroy();
        adMobRewardedAd.reset();
    }
    // Works like the interstitial request: the outcome ties the answer to this one request, and
    // the ad becomes visible to the loader only when adMobRewardedAd is set.
    auto outcome = rewards.newRequest();
    sdk_->loadRewarded(rewardAdmobUnitId, {},
                       [this, outcome](std::shared_ptr<RewardedAd> ad, std::optional<AdError> error) {
                           if (!ad || error) {
                               outcome->failed = true;
                               HandleRewardedOnAdFailedToLoad(error);
                               return;
                           }
                           HandleRewardedOnAdLoaded();
                           adMobRewardedAd = std::move(ad);
                           attachRewardedHandlers();
                       });
}

void AdMobBridge::attachRewardedHandlers() {
    platform::adsdk::FullScreenEvents& events = adMobRewardedAd->events();
    events.paid = [this](const AdValue& value) { HandleRewardedOnAdPaid(value); };
    events.impression = [this] { HandleRewardedOnImpression(); };
    events.clicked = [this] { HandleRewardedOnAdClicked(); };
    events.opened = [this] { HandleRewardedOnAdOpening(); };
    events.closed = [this] { HandleRewardedOnAdClosed(); };
    events.failedToShow = [this](const AdError& error) {
        // The show is ended before the failure is handled, since that handling starts a new load
        // run, which must not find the old show still on screen. The saved value then decides
        // whether a close is due.
        const bool wasOnScreen = takeRewardShow();
        HandleRewardedOnAdFailedToLoad(error);
        if (wasOnScreen) adHandler->OnRewardClosed(moduleId, kNoId);
    };
}

// Serves both for loading ahead and for showing; which of the two it is depends on showPending,
// which ShowAdMobReward checks.
engine::Task<void> AdMobBridge::LoadAdMobReward() { return rewards.run(); }

void AdMobBridge::ShowAdMobReward() {
    if (!rewards.showPending) return;
    // Both flags are switched before show(), so any event raised during the call already sees the
    // video as on screen and no longer pending.
    rewards.showPending = false;
    rewards.onScreen = true;
    adMobRewardedAd->show([this](const Reward& reward) { HandleUserEarnedReward(reward); });
    syncTouchAreas();
}

// Cancels only a show that is still waiting. A video already on screen plays on, and its close is
// reported through the SDK's event.
void AdMobBridge::HideRewardVideo() { rewards.showPending = false; }

bool AdMobBridge::takeRewardShow() { return std::exchange(rewards.onScreen, false); }

void AdMobBridge::HandleRewardedOnAdLoaded() { adHandler->OnRewardLoaded(moduleId, kNoId); }

void AdMobBridge::HandleRewardedOnAdFailedToLoad(const std::optional<AdError>& error) {
    adHandler->OnRewardFailedToLoad(moduleId, errorText(error));
    // A failed load leads straight to another run, whether or not a show is waiting. The loader's
    // request budget is what keeps repeated failures from turning into endless requests.
    engine().startRoutine(*this, LoadAdMobReward());
}

void AdMobBridge::HandleRewardedOnAdPaid(const AdValue& value) {
    adHandler->OnRewardedPaid(moduleId, value.value, value.currencyCode, kNoId);
}
void AdMobBridge::HandleRewardedOnImpression() { adHandler->OnRewardedImpression(moduleId, kNoId); }
void AdMobBridge::HandleRewardedOnAdClicked() { adHandler->OnRewardClicked(moduleId, kNoId); }
// The opened event serves as the shown report here, whereas an interstitial is reported shown just
// before show() is called. A rewarded show that fails before opening is therefore never reported
// as shown.
void AdMobBridge::HandleRewardedOnAdOpening() { adHandler->OnRewardShown(moduleId, kNoId); }

void AdMobBridge::HandleRewardedOnAdClosed() {
    // Taken before the new run starts, so that the run prepares the next video with the finished
    // show already cleared; the router hears of the close last.
    const bool wasOnScreen = takeRewardShow();
    engine().startRoutine(*this, LoadAdMobReward());
    if (wasOnScreen) adHandler->OnRewardClosed(moduleId, kNoId);
}

// The reward has its own callback, separate from the close: a video that closes without this call
// has earned nothing.
void AdMobBridge::HandleUserEarnedReward(const Reward& reward) {
    adHandler->OnRewardGiveReward(moduleId, reward.type, reward.amount, kNoId);
}

}  // namespace orbel
