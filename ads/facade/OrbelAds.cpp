/*
 * Stands between the game and the ad framework: calls go down to the manager, and events come up
 * from the router through RouterEvents, which raises them again on the facade. Shown and closed
 * events of full-screen ads get through only if the manager accepts them. The relay, the router
 * and the manager are built in that order, since each later one uses what came before, and they
 * are torn down in reverse.
 */
#include "ads/facade/OrbelAds.h"

#include <utility>

#include "ads/vocabulary/DatabaseIds.h"

namespace orbel {

namespace {

using OrbelDatabaseIds::AdType;
using Event = AdEvent<> OrbelAdEvents::*;

// The router's events passed on as they are.
const Event kPlainEvents[] = {
    &OrbelAdEvents::OnBannerShown,          &OrbelAdEvents::OnBannerOpened,
    &OrbelAdEvents::OnBannerLoaded,         &OrbelAdEvents::OnBannerFailedToLoad,
    &OrbelAdEvents::OnBannerClicked,        &OrbelAdEvents::OnBannerClosed,
    &OrbelAdEvents::OnBannerPaid,           &OrbelAdEvents::OnBannerImpression,
    &OrbelAdEvents::OnBannerLeavingApp,     &OrbelAdEvents::OnInterstitialLoaded,
    &OrbelAdEvents::OnInterstitialOpened,   &OrbelAdEvents::OnInterstitialFailedToLoad,
    &OrbelAdEvents::OnInterstitialClicked,  &OrbelAdEvents::OnInterstitialPaid,
    &OrbelAdEvents::OnInterstitialImpression, &OrbelAdEvents::OnInterstitialLeavingApp,
    &OrbelAdEvents::OnRewardLoaded,         &OrbelAdEvents::OnRewardFailedToLoad,
    &OrbelAdEvents::OnRewardFailedToShow,   &OrbelAdEvents::OnRewardPaid,
    &OrbelAdEvents::OnRewardImpression,
};

// The full-screen slots' shown and closed events, passed on when the manager accepts them.
struct GatedEvent {
    Event event;
    AdType type;
    bool closed;  // a close (else a shown)
};

// Together with OnRewardGiveReward these are the events absent from kPlainEvents: 21 + 4 + 1 = 26.
// An event listed in both tables would be raised twice on the facade.
const GatedEvent kGatedEvents[] = {
    {&OrbelAdEvents::OnInterstitialShown, AdType::Interstitial, false},
    {&OrbelAdEvents::OnInterstitialClosed, AdType::Interstitial, true},
    {&OrbelAdEvents::OnRewardShown, AdType::Reward, false},
    {&OrbelAdEvents::OnRewardClosed, AdType::Reward, true},
};

}  // namespace

// What the event router raises its events on.
class OrbelAds::RouterEvents : public OrbelAdEvents {
public:
    // The callbacks outlive the loops below, so they copy the event or table row; the facade can
    // be held by reference because it owns this object.
    explicit RouterEvents(OrbelAds& facade) : facade_(facade) {
        for (Event event : kPlainEvents) {
            (this->*event).add([&facade, event] { (facade.*event).raise(); });
        }
        for (const GatedEvent& gated : kGatedEvents) {
            (this->*gated.event).add([&facade, gated] {
                // Looked up when the event arrives, because the manager is made after this relay
                // and is already gone for part of the facade's destruction. A gated event at such
                // a time is dropped.
                OrbelAdManager* manager = facade.ads.get();
                if (manager == nullptr) return;
                // A refusal only keeps the event from the facade's subscribers; the router has
                // already logged it and goes on to report it.
                const bool accepted = gated.closed ? manager->AcceptClosed(gated.type) : manager->AcceptShown(gated.type);
                if (accepted) (facade.*gated.event).raise();
            });
        }
        OnRewardGiveReward.add([&facade](std::string type, double amount) {
            facade.OnRewardGiveReward.raise(std::move(type), amount);
        });
    }

    void HideBanner() override { facade_.HideBanner(); }

private:
    OrbelAds& facade_;
};

// Any installer name other than kAmazonInstaller counts as Google; Development is never selected
// here. The device decides which app id the router and the manager work with.
OrbelAds::OrbelAds(engine::Component& MONOTHREAD, ModuleFactory MODULES, Options OPTIONS)
    : currentDevice_(OPTIONS.installerPackageName == kAmazonInstaller ? Device::Amazon : Device::Google),
      routerEvents_(std::make_unique<RouterEvents>(*this)) {
    // Throws InvalidOperationError on a configuration error, before a manager is made.
    handlers_ = std::make_unique<OrbelAdHandlers>(*routerEvents_, MONOTHREAD, currentDevice_, OPTIONS.server);
    ads = std::make_unique<OrbelAdManager>(MONOTHREAD, currentDevice_, *handlers_, std::move(MODULES), OPTIONS.limits,
                                           OPTIONS.server);
    OrbelAdManager* manager = ads.get();
    // Added before the game can subscribe, so the manager deals with a close ahead of the game's
    // own callbacks. The plain pointer holds as long as ads keeps this manager.
    OnInterstitialClosed.add([manager] { manager->OnInterstitialAdClose(); });
    OnRewardClosed.add([manager] { manager->OnRewardAdClose(); });
}

OrbelAds::~OrbelAds() {
    // Modules first: they hold the router.
    ads.reset();
    // Released explicitly, while the relay it raises events on still exists.
    handlers_.reset();
}

// The constructor either makes the manager or throws, so these calls use ads without a null test.
void OrbelAds::ShowBanner() { ads->ShowBanner(); }
void OrbelAds::HideBanner() { ads->HideBanner(); }
void OrbelAds::DestroyBanner() { ads->DestroyBanner(); }
void OrbelAds::ShowInterstitial() { ads->ShowInterstitial(); }
void OrbelAds::HideInterstitial() { ads->HideInterstitial(); }
void OrbelAds::ShowRewardVideo() { ads->ShowRewardVideo(); }
void OrbelAds::HideRewardVideo() { ads->HideRewardVideo(); }

void OrbelAds::OnInterstitialAdClose() {
    ads->OnInterstitialAdClose();
    OnInterstitialClosed.raise();
}

void OrbelAds::OnRewardAdClose() {
    ads->OnRewardAdClose();
    OnRewardClosed.raise();
}

void OrbelAds::ToggleAdVender(AdSource AD_SOURCE) { ads->ToggleAd(AD_SOURCE); }

void OrbelAds::ForceNextShow(OrbelDatabaseIds::AdType AD_TYPE, AdSource AD_SOURCE) { ads->ForceNextShow(AD_TYPE, AD_SOURCE); }

bool OrbelAds::CheckIfSourceEnabled(AdSource AD_SOURCE) const {
    // The manager looks a source up by its name, so the enum value is turned into its member name
    // first.
    return ads->CheckIfAdsEnabled(OrbelDatabaseIds::memberName(AD_SOURCE));
}

}  // namespace orbel
