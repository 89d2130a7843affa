#pragma once

namespace orbel {

// What every ad provider module offers the ad manager. Only the manager calls these, and
// only on the module whose provider it has chosen. A module never answers through a result:
// it reports what happens to its ads through OrbelAdHandlers, with its own AdSource, and
// reports a close at the latest when the user dismisses a shown interstitial or reward video.

class iAdModule {
public:
    virtual ~iAdModule() = default;

    // Show this provider's banner, loading one first if needed.
    virtual void ShowBannerAd() = 0;
    // Hide the banner so that a later ShowBannerAd can show it again.
    virtual void HideBannerAd() = 0;
    // Remove the banner.
    virtual void DestroyBannerAd() = 0;
    virtual void ShowInterstitialAd() = 0;
    // Remove the interstitial.
    virtual void HideInterstitial() = 0;
    virtual void ShowRewardVideo() = 0;
    // Remove the reward video.
    virtual void HideRewardVideo() = 0;
};

}  // namespace orbel
