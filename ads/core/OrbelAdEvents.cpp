/*
 * Supplies a table that pairs the argument-free events with their names, so that a subscriber can
 * loop over them.
 */
#include "ads/core/OrbelAdEvents.h"

namespace orbel {

// The rows hold pointers to members, not events: a caller applies one to its own object, as in
// (events.*row.second).add(callback), so one table serves every instance. OnRewardGiveReward can't
// be a row, because AdEvent<std::string, double> is another type than the AdEvent<> in the pair. A
// new argument-free event must be added here by hand, at its place in the declaration order.
std::span<const OrbelAdEvents::NamedEvent> OrbelAdEvents::plainEvents() {
    // Static, because the returned span only points at the rows and they must outlive the call.
    static const NamedEvent events[] = {
        {"OnBannerShown", &OrbelAdEvents::OnBannerShown},
        {"OnBannerOpened", &OrbelAdEvents::OnBannerOpened},
        {"OnBannerLoaded", &OrbelAdEvents::OnBannerLoaded},
        {"OnBannerFailedToLoad", &OrbelAdEvents::OnBannerFailedToLoad},
        {"OnBannerClicked", &OrbelAdEvents::OnBannerClicked},
        {"OnBannerClosed", &OrbelAdEvents::OnBannerClosed},
        {"OnBannerPaid", &OrbelAdEvents::OnBannerPaid},
        {"OnBannerImpression", &OrbelAdEvents::OnBannerImpression},
        {"OnBannerLeavingApp", &OrbelAdEvents::OnBannerLeavingApp},
        {"OnInterstitialLoaded", &OrbelAdEvents::OnInterstitialLoaded},
        {"OnInterstitialShown", &OrbelAdEvents::OnInterstitialShown},
        {"OnInterstitialOpened", &OrbelAdEvents::OnInterstitialOpened},
        {"OnInterstitialFailedToLoad", &OrbelAdEvents::OnInterstitialFailedToLoad},
        {"OnInterstitialClicked", &OrbelAdEvents::OnInterstitialClicked},
        {"OnInterstitialClosed", &OrbelAdEvents::OnInterstitialClosed},
        {"OnInterstitialPaid", &OrbelAdEvents::OnInterstitialPaid},
        {"OnInterstitialImpression", &OrbelAdEvents::OnInterstitialImpression},
        {"OnInterstitialLeavingApp", &OrbelAdEvents::OnInterstitialLeavingApp},
        {"OnRewardLoaded", &OrbelAdEvents::OnRewardLoaded},
        {"OnRewardShown", &OrbelAdEvents::OnRewardShown},
        {"OnRewardFailedToLoad", &OrbelAdEvents::OnRewardFailedToLoad},
        {"OnRewardFailedToShow", &OrbelAdEvents::OnRewardFailedToShow},
        {"OnRewardClosed", &OrbelAdEvents::OnRewardClosed},
        {"OnRewardPaid", &OrbelAdEvents::OnRewardPaid},
        {"OnRewardImpression", &OrbelAdEvents::OnRewardImpression},
    };
    return events;
}

}  // namespace orbel
