#include "apps/orbel-house/EventPrinter.h"

#include <utility>

EventPrinter::EventPrinter(Print print) : print_(std::move(print)) {
    const std::pair<const char*, AdEvent<> OrbelAdEvents::*> events[] = {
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
    for (const auto& [name, event] : events) {
        (this->*event).add([this, name = std::string(name)] { print_("event " + name); });
    }
    OnRewardGiveReward.add([this](const std::string& type, double amount) {
        print_("event OnRewardGiveReward " + type + " " + std::to_string(amount));
    });
}

void EventPrinter::HideBanner() {
    print_("event HideBanner");
    if (hideBanner) hideBanner();
}
