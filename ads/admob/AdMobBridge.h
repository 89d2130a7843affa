#pragma once
// The network provider's half that lives in the scene, on the object "AdMobBridgeModule":
// it owns the SDK and its ad objects (one banner view, one interstitial, one rewarded ad),
// runs the routines that load and show full-screen ads across frames, and turns every SDK
// event into an OrbelAdHandlers call tagged AdSource::AdMob. Each frame its update() lets
// the SDK deliver what is due, so every SDK callback runs on the game thread.
//
// Each kind of full-screen ad is loaded and shown by its FullScreenLoader, which keeps the
// kind's request budget: requestLimit requests in a one-minute window of the engine's
// real-time clock (rewarded: one more).
//
// The SDK draws its ads over the whole screen, UI included; the touches they take (every
// touch while a full-screen ad is up, those on the banner while one shows) are claimed on
// a UI layer above every other ("AdMobTouches"), so the UI dispatcher keeps them from the
// game and from the UI below and hands them to the SDK. The areas follow the SDK each frame
// and after every call that takes an ad off the screen.
//
// Every show that is accepted ends in exactly one closed report unless a hide cancels it
// first: from the SDK's closed event, from a failed show, or, when no ad can be shown, when
// the loader gives up (the load failed, the budget is spent, or kLoadTimeoutSeconds passed
// without an answer or a showable ad).
#include <memory>
#include <optional>
#include <string>

#include "ads/admob/FullScreenLoader.h"
#include "ads/vocabulary/DatabaseIds.h"
#include "engine/scene/Component.h"
#include "engine/Math.h"
#include "engine/scene/ObjectRef.h"
#include "engine/render/Overlay.h"
#include "engine/time/Routine.h"
#include "platform/adsdk/AdSdk.h"

namespace orbel {

class OrbelAdHandlers;

class AdMobBridge : public engine::Component, public engine::Overlay {
public:
    // Above every UI layer: the SDK draws over all of them.
    static constexpr int kTouchLayerOrder = 1000;
    static constexpr double kLoadTimeoutSeconds = FullScreenLoader::kLoadTimeoutSeconds;
    static constexpr double kRequestWindowSeconds = FullScreenLoader::kRequestWindowSeconds;

    AdMobBridge();

    // A bridge is never part of a template: a copy starts uninitialised, without an SDK.
    std::unique_ptr<engine::Component> clone() const override { return std::make_unique<AdMobBridge>(); }
    void update() override;
    void onDestroy() override;
    void drawOverlay(platform::Renderer& renderer) override;

    // AD_HANDLER must outlive the bridge (the facade owns both, through the scene). SDK: the
    // ad SDK this bridge owns from now on.
    void InitilizeModule(OrbelAdHandlers& AD_HANDLER, const std::string& BANNER_ID, const std::string& INT_ID,
                         const std::string& REWARD_ID, std::unique_ptr<platform::adsdk::AdSdk> SDK);

    void ShowBannerAd();
    void HideBannerAd();
    void DestroyBannerAd();
    void ShowInterstitialAd();
    void HideInterstitial();
    void ShowRewardVideo();
    void HideRewardVideo();

    void RequestAdMobBanner();
    void RequestAdMobInterstitial();
    void RequestAdMobRewardAd();
    engine::Task<void> LoadAdMobInterstital();
    engine::Task<void> LoadAdMobReward();
    void ShowAdMobInterstital();
    void ShowAdMobReward();

    void HandleBannerOnAdLoaded();
    void HandleBannerOnAdFailedToLoad(const std::optional<platform::adsdk::AdError>& error);
    void HandleBannerOnAdPaid(const platform::adsdk::AdValue& value);
    void HandleBannerOnImpression();
    void HandleBannerOnAdClicked();
    void HandleBannerOnAdOpened();
    void HandleBannerOnAdClosed();
    void HandleBannerOnAdShown();
    void HandleBannerOnAdHidden();
    void HandleInterstitialOnAdLoaded();
    void HandleInterstitialOnAdFailedToLoad(const std::optional<platform::adsdk::AdError>& error);
    void HandleInterstitialOnAdPaid(const platform::adsdk::AdValue& value);
    void HandleInterstitialOnImpression();
    void HandleInterstitialOnAdClicked();
    void HandleInterstitialOnAdOpened();
    void HandleInterstitialOnAdClosed();
    void HandleRewardedOnAdLoaded();
    void HandleRewardedOnAdFailedToLoad(const std::optional<platform::adsdk::AdError>& error);
    void HandleRewardedOnAdPaid(const platform::adsdk::AdValue& value);
    void HandleRewardedOnImpression();
    void HandleRewardedOnAdClicked();
    void HandleRewardedOnAdOpening();
    void HandleRewardedOnAdClosed();
    void HandleUserEarnedReward(const platform::adsdk::Reward& reward);

    platform::adsdk::AdSdk* sdk() const { return sdk_.get(); }

private:
    // The SDK is declared first so that the ad objects below go before it.
    std::unique_ptr<platform::adsdk::AdSdk> sdk_;

public:
    std::string currentModule = "AdMobBridge";
    OrbelDatabaseIds::AdSource moduleId = OrbelDatabaseIds::AdSource::AdMob;
    std::shared_ptr<platform::adsdk::BannerView> adMobBannerView;
    std::shared_ptr<platform::adsdk::InterstitialAd> adMobInterstitial;
    std::shared_ptr<platform::adsdk::RewardedAd> adMobRewardedAd;
    std::string bannerAdmobUnitId;
    std::string interstitialAdmobUnitId;
    std::string rewardAdmobUnitId;
    OrbelAdHandlers* adHandler = nullptr;
    bool hidden = false;
    bool newAd = true;
    int requestLimit = 10;
    // The two full-screen pipelines. The interstitial logs its wait for a showable ad; the
    // rewarded video may make one request more a window, and its failed load starts a
    // fresh run by itself.
    FullScreenLoader interstitials;
    FullScreenLoader rewards;
    // Load requests handed to the SDK and not answered yet (for the inspector).
    int loadsInFlight() const { return interstitials.loadsInFlight + rewards.loadsInFlight; }
    // The simulated SDK's behaviour file, as the app named it ("" with a real SDK).
    std::string behaviourFile;

private:
    double now() const;
    // A full-screen load run found the minute's request budget spent and no ad held.
    void noteBudgetUsedUp(OrbelDatabaseIds::AdType type);
    void attachInterstitialHandlers();
    void attachRewardedHandlers();
    // Reports the close of the interstitial on screen, once.
    void closeInterstitialShow();
    // Whether a reward video was on screen; it is not any more.
    bool takeRewardShow();
    // Builds the touch layer (once) and makes sure the scene has a UI dispatcher.
    void makeTouchAreas();
    // Moves the touch areas to where the SDK's ads are now.
    void syncTouchAreas();
    void touched(engine::Vec2 pixels);

    // The touch layer (its own area: the whole screen) and the banner's area under it.
    engine::ObjectRef touchLayer_;
    engine::ObjectRef bannerArea_;
};

}  // namespace orbel
