#pragma once
// What the ad framework tells the game: the facade's 26 events, and the one facade
// operation the event router needs (hiding the banner when a full-screen ad shows). The
// facade implements this; OrbelAdHandlers raises the events (which handler raises which is
// the table in OrbelAdHandlers.cpp). All events take no arguments except
// OnRewardGiveReward (reward type, reward amount).
#include <span>
#include <string>
#include <utility>

#include "ads/core/AdEvent.h"

namespace orbel {

class OrbelAdEvents {
public:
    virtual ~OrbelAdEvents() = default;

    // Hides the current banner and keeps the banner slot's provider, so that the banner is
    // shown again when the interstitial or reward video closes.
    virtual void HideBanner() = 0;

    AdEvent<> OnBannerShown;
    AdEvent<> OnBannerOpened;
    AdEvent<> OnBannerLoaded;
    AdEvent<> OnBannerFailedToLoad;
    AdEvent<> OnBannerClicked;
    AdEvent<> OnBannerClosed;
    AdEvent<> OnBannerPaid;
    AdEvent<> OnBannerImpression;
    AdEvent<> OnBannerLeavingApp;
    AdEvent<> OnInterstitialLoaded;
    AdEvent<> OnInterstitialShown;
    AdEvent<> OnInterstitialOpened;
    AdEvent<> OnInterstitialFailedToLoad;
    AdEvent<> OnInterstitialClicked;
    AdEvent<> OnInterstitialClosed;
    AdEvent<> OnInterstitialPaid;
    AdEvent<> OnInterstitialImpression;
    AdEvent<> OnInterstitialLeavingApp;
    AdEvent<> OnRewardLoaded;
    AdEvent<> OnRewardShown;
    AdEvent<> OnRewardFailedToLoad;
    AdEvent<> OnRewardFailedToShow;
    AdEvent<std::string, double> OnRewardGiveReward;  // reward type, amount
    AdEvent<> OnRewardClosed;
    AdEvent<> OnRewardPaid;
    AdEvent<> OnRewardImpression;

    // The 25 events without arguments (all but OnRewardGiveReward), each with its name, in
    // declaration order: for printers and recorders that subscribe to every event.
    using NamedEvent = std::pair<const char*, AdEvent<> OrbelAdEvents::*>;
    static std::span<const NamedEvent> plainEvents();
};

}  // namespace orbel
