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

namespace {

using platform::adsdk::AdError;
using platform::adsdk::AdValue;
using platform::adsdk::InterstitialAd;
using platform::adsdk::Reward;
using platform::adsdk::RewardedAd;

// The network's ads carry no ids of ours.
const std::optional<std::string> kNoId;

std::optional<std::string> errorText(const std::optional<AdError>& error) {
    return error ? std::optional<std::string>(error->toString()) : std::nullopt;
}

const std::string kTimedOut = "Timed out: no answer to the load within 30 s";

// The refusal of a show of `kind` (Banner, Interstitial, Reward; its settings fields end in
// `field`), with the line naming those fields.
InvalidOperationError noValidId(const std::string& module, const char* kind, const char* field) {
    return InvalidOperationError(
        module + " ERROR 01: No Valid ID for " + kind +
            " Ad\nPlease Add the correct ID's in \"Orbel Ads\" -> \"AdMob Settings\"",
        settingLine(std::string("Android") + field + " (Google, Amazon) or iOS" + field + " (Apple)",
                    OrbelDatabaseIds::AdSetting::AdMob));
}

}  // namespace

double AdMobBridge::now() const { return time().realSecondsExact(); }

void AdMobBridge::InitilizeModule(OrbelAdHandlers& AD_HANDLER, const std::string& BANNER_ID, const std::string& INT_ID,
                                  const std::string& REWARD_ID, std::unique_ptr<platform::adsdk::AdSdk> SDK) {
    sdk_ = std::move(SDK);
    sdk_->setEventsOnGameThread(true);
    makeTouchAreas();
    adHandler = &AD_HANDLER;
    bannerAdmobUnitId = BANNER_ID;
    interstitialAdmobUnitId = INT_ID;
    rewardAdmobUnitId = REWARD_ID;
    sdk_->initialize([this] {
        if (!interstitialAdmobUnitId.empty()) RequestAdMobInterstitial();
        if (!rewardAdmobUnitId.empty()) engine().startRoutine(*this, LoadAdMobReward());
        platform::Log::info("ads.network", "AdMob Initilized");
    });
    platform::Log::info("ads.network", "AdMob Primed");
}

// --- Frame, drawing and taps ---

void AdMobBridge::update() {
    if (!sdk_) return;
    sdk_->poll();
    syncTouchAreas();
}

void AdMobBridge::makeTouchAreas() {
    if (touchLayer_.get() != nullptr) return;
    engine::Scene& s = scene();
    engine::Object& layer = s.create("AdMobTouches", &object());
    layer.add<ui::Layer>().sortOrder = kTouchLayerOrder;
    layer.add<ui::HitTesting>();
    auto& screen = layer.add<AdMobTouchArea>();
    screen.touched = [this](engine::Vec2 pixels) { touched(pixels); };
    screen.setEnabled(false);
    engine::Object& banner = s.create("AdMobBannerArea", &layer);
    auto& rect = banner.add<ui::Element>();
    rect.anchor = {0, 0};
    rect.pivot = {0, 0};
    auto& bannerTouch = banner.add<AdMobTouchArea>();
    bannerTouch.touched = [this](engine::Vec2 pixels) { touched(pixels); };
    bannerTouch.setEnabled(false);
    touchLayer_ = layer.ref();
    bannerArea_ = banner.ref();
    if (ui::Dispatcher::find(s) == nullptr) s.create("EventSystem").add<ui::Dispatcher>();
}

void AdMobBridge::syncTouchAreas() {
    auto* screen = touchLayer_.get<AdMobTouchArea>();
    auto* banner = bannerArea_.get<AdMobTouchArea>();
    if (!sdk_ || screen == nullptr || banner == nullptr) return;
    const platform::adsdk::AdSdk::TouchAreas areas = sdk_->touchAreas();
    screen->setEnabled(areas.fullScreen);
    banner->setEnabled(areas.banner.has_value());
    if (areas.banner) {
        // The SDK's screen counts from the top left, the UI's from the bottom left; the
        // layer has no scaler, so a unit is a pixel.
        const platform::adsdk::PixelRect& r = *areas.banner;
        auto* rect = bannerArea_.get<ui::Element>();
        rect->anchoredPosition = {r.x, static_cast<float>(input().screen().height) - r.y - r.h};
        rect->size = {r.w, r.h};
    }
}

void AdMobBridge::touched(engine::Vec2 pixels) {
    if (sdk_) sdk_->tap(pixels.x, static_cast<float>(input().screen().height) - pixels.y);
}

void AdMobBridge::drawOverlay(platform::Renderer& renderer) {
    if (sdk_) sdk_->draw(renderer);
}

void AdMobBridge::onDestroy() {
    if (adMobBannerView) adMobBannerView->destroy();
    if (adMobInterstitial) adMobInterstitial->destroy();
    if (adMobRewardedAd) adMobRewardedAd->destroy();
}

// --- Banner ---

void AdMobBridge::ShowBannerAd() {
    if (bannerAdmobUnitId.empty()) throw noValidId(currentModule, "Banner", "Banner");
    if (newAd) {
        RequestAdMobBanner();
    } else if (hidden && adMobBannerView) {
        adMobBannerView->show();
    }
    syncTouchAreas();
    HandleBannerOnAdShown();
}

void AdMobBridge::RequestAdMobBanner() {
    if (newAd) {
        adMobBannerView = sdk_->createBanner(bannerAdmobUnitId, platform::adsdk::AdSize::Banner(),
                                             platform::adsdk::AdPosition::Bottom);
        if (adMobBannerView) {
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
    syncTouchAreas();
    HandleBannerOnAdHidden();
}

void AdMobBridge::DestroyBannerAd() {
    if (adMobBannerView) {
        adMobBannerView->destroy();
        adMobBannerView.reset();
    }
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
    if (showInterstital || intOnScreen_) return;
    showInterstital = true;
    ++intShow_;
    engine().startRoutine(*this, LoadAdMobInterstital());
}

void AdMobBridge::RequestAdMobInterstitial() {
    if (adMobInterstitial) {
        adMobInterstitial->destroy();
        adMobInterstitial.reset();
    }
    auto outcome = std::make_shared<LoadOutcome>();
    lastIntRequest_ = outcome;
    sdk_->loadInterstitial(interstitialAdmobUnitId, {},
                           [this, outcome](std::shared_ptr<InterstitialAd> ad, std::optional<AdError> error) {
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

engine::Task<void> AdMobBridge::LoadAdMobInterstital() {
    const std::uint64_t show = intShow_;
    if (now() > requestIntRestart) {
        requestIntRestart = now() + kRequestWindowSeconds;
        currIntRequest = 0;
    }
    if (adMobInterstitial) adMobInterstitial->destroy();
    co_await engine::nextFrame();

    if (currIntRequest < requestLimit) {
        RequestAdMobInterstitial();
        const std::shared_ptr<LoadOutcome> outcome = lastIntRequest_;
        ++currIntRequest;
        const double deadline = now() + kLoadTimeoutSeconds;
        ++loadsInFlight;
        while (!adMobInterstitial && !outcome->failed && now() < deadline) co_await engine::nextFrame();
        --loadsInFlight;
        if (!adMobInterstitial) {
            if (!outcome->failed) adHandler->OnInterstitialFailedToLoad(moduleId, kTimedOut);
            giveUpInterstitial(show);
            co_return;
        }
        co_await engine::nextFrame();
    } else if (!adMobInterstitial) {
        noteBudgetUsedUp(OrbelDatabaseIds::AdType::Interstitial);
    }

    const double deadline = now() + kLoadTimeoutSeconds;
    bool waitLogged = false;
    while (true) {
        if (!adMobInterstitial) break;
        if (adMobInterstitial->canShow()) {
            ShowAdMobInterstital();
            currIntRequest = 0;
            co_return;
        }
        if (now() >= deadline) break;
        // Once per run, not once per frame.
        if (!waitLogged) platform::Log::info("ads.network", "Waiting for ad to load");
        waitLogged = true;
        co_await engine::nextFrame();
    }
    giveUpInterstitial(show);
}

void AdMobBridge::noteBudgetUsedUp(OrbelDatabaseIds::AdType type) {
    const std::string reason = "request budget used up";
    platform::Log::warning("ads.network", "OrbelAds: " + OrbelDatabaseIds::memberName(type) + " failed to load from AdMob: " + reason);
    if (adHandler != nullptr) adHandler->inspectorLog()->setReason(type, reason);
}

void AdMobBridge::ShowAdMobInterstital() {
    if (!showInterstital) return;
    adHandler->OnInterstitialShown(moduleId, kNoId);
    intOnScreen_ = true;
    adMobInterstitial->show();
    showInterstital = false;
    syncTouchAreas();
}

void AdMobBridge::HideInterstitial() {
    if (adMobInterstitial && !showInterstital) {
        adMobInterstitial->destroy();
        intOnScreen_ = false;  // taken off the screen by the caller, who knows it is over
    }
    showInterstital = false;
    syncTouchAreas();
}

void AdMobBridge::giveUpInterstitial(std::uint64_t show) {
    if (!showInterstital || intShow_ != show) return;
    showInterstital = false;
    adHandler->OnInterstitialClosed(moduleId, kNoId);
}

void AdMobBridge::closeInterstitialShow() {
    if (std::exchange(intOnScreen_, false)) adHandler->OnInterstitialClosed(moduleId, kNoId);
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
    RequestAdMobInterstitial();
    closeInterstitialShow();
}

// --- Reward video ---

void AdMobBridge::ShowRewardVideo() {
    if (rewardAdmobUnitId.empty()) throw noValidId(currentModule, "Reward", "Reward");
    if (showReward || rewardOnScreen_) return;
    showReward = true;
    ++rewardShow_;
    engine().startRoutine(*this, LoadAdMobReward());
}

void AdMobBridge::RequestAdMobRewardAd() {
    if (adMobRewardedAd) {
        adMobRewardedAd->destroy();
        adMobRewardedAd.reset();
    }
    auto outcome = std::make_shared<LoadOutcome>();
    lastRewardRequest_ = outcome;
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
        const bool wasOnScreen = takeRewardShow();
        HandleRewardedOnAdFailedToLoad(error);
        if (wasOnScreen) adHandler->OnRewardClosed(moduleId, kNoId);
    };
}

engine::Task<void> AdMobBridge::LoadAdMobReward() {
    // A video on screen is left alone; its close starts the next run.
    if (rewardOnScreen_) co_return;
    const std::uint64_t show = rewardShow_;
    if (now() > requestRewardRestart) {
        requestRewardRestart = now() + kRequestWindowSeconds;
        currRewardRequest = 0;
    }
    if (adMobRewardedAd) adMobRewardedAd->destroy();
    co_await engine::nextFrame();

    if (currRewardRequest <= requestLimit) {
        RequestAdMobRewardAd();
        const std::shared_ptr<LoadOutcome> outcome = lastRewardRequest_;
        ++currRewardRequest;
        const double deadline = now() + kLoadTimeoutSeconds;
        ++loadsInFlight;
        while (!adMobRewardedAd && !outcome->failed && now() < deadline) co_await engine::nextFrame();
        --loadsInFlight;
        if (!adMobRewardedAd) {
            // A failed load has started a fresh run, which carries the pending show on.
            if (outcome->failed) co_return;
            adHandler->OnRewardFailedToLoad(moduleId, kTimedOut);
            giveUpReward(show);
            co_return;
        }
        co_await engine::nextFrame();
    } else if (!adMobRewardedAd) {
        noteBudgetUsedUp(OrbelDatabaseIds::AdType::Reward);
    }

    const double deadline = now() + kLoadTimeoutSeconds;
    while (adMobRewardedAd && now() < deadline) {
        if (adMobRewardedAd->canShow()) {
            ShowAdMobReward();
            currRewardRequest = 0;
            co_return;
        }
        co_await engine::nextFrame();
    }
    giveUpReward(show);
}

void AdMobBridge::ShowAdMobReward() {
    if (!showReward) return;
    showReward = false;
    rewardOnScreen_ = true;
    adMobRewardedAd->show([this](const Reward& reward) { HandleUserEarnedReward(reward); });
    syncTouchAreas();
}

void AdMobBridge::HideRewardVideo() { showReward = false; }

void AdMobBridge::giveUpReward(std::uint64_t show) {
    if (!showReward || rewardShow_ != show) return;
    showReward = false;
    adHandler->OnRewardClosed(moduleId, kNoId);
}

bool AdMobBridge::takeRewardShow() { return std::exchange(rewardOnScreen_, false); }

void AdMobBridge::HandleRewardedOnAdLoaded() { adHandler->OnRewardLoaded(moduleId, kNoId); }

void AdMobBridge::HandleRewardedOnAdFailedToLoad(const std::optional<AdError>& error) {
    adHandler->OnRewardFailedToLoad(moduleId, errorText(error));
    engine().startRoutine(*this, LoadAdMobReward());
}

void AdMobBridge::HandleRewardedOnAdPaid(const AdValue& value) {
    adHandler->OnRewardedPaid(moduleId, value.value, value.currencyCode, kNoId);
}
void AdMobBridge::HandleRewardedOnImpression() { adHandler->OnRewardedImpression(moduleId, kNoId); }
void AdMobBridge::HandleRewardedOnAdClicked() { adHandler->OnRewardClicked(moduleId, kNoId); }
void AdMobBridge::HandleRewardedOnAdOpening() { adHandler->OnRewardShown(moduleId, kNoId); }

void AdMobBridge::HandleRewardedOnAdClosed() {
    const bool wasOnScreen = takeRewardShow();
    engine().startRoutine(*this, LoadAdMobReward());
    if (wasOnScreen) adHandler->OnRewardClosed(moduleId, kNoId);
}

void AdMobBridge::HandleUserEarnedReward(const Reward& reward) {
    adHandler->OnRewardGiveReward(moduleId, reward.type, reward.amount, kNoId);
}
