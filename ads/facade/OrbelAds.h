#pragma once
// The one object the game reaches the ad framework through. Creating it picks the device
// from the installer, creates the event router and the mediation manager, and puts the
// manager's two close callbacks first on OnInterstitialClosed and OnRewardClosed. The slot
// operations pass straight to the manager and return at once; what happens to an ad comes
// back through the 26 events (OrbelAdEvents), all raised on the main thread.
//
// The router raises its events on an inner object, not on the facade: each is passed on to
// the facade's event of the same name, except that a shown or closed event of an
// interstitial or reward video passes only when the manager accepts it (one shown and one
// close per request, so that nothing a provider or server does makes the game hear of one
// ad twice).
//
// Lifetime: MONOTHREAD runs every routine of the framework and must own the facade (or
// outlive it while frames run); the facade owns the router and the manager.
#include <memory>
#include <string>

#include "ads/core/OrbelAdEvents.h"
#include "ads/core/OrbelAdHandlers.h"
#include "ads/manager/ModuleFactory.h"
#include "ads/manager/OrbelAdManager.h"
#include "ads/vocabulary/AdServerConfig.h"
#include "ads/vocabulary/DatabaseIds.h"
#include "platform/http/HttpLimits.h"

namespace engine {
class Component;
}

namespace orbel {

class OrbelAds : public OrbelAdEvents {
public:
    using AdSource = OrbelDatabaseIds::AdSource;
    using Device = OrbelDatabaseIds::Device;

    // The store app that installs the Amazon builds; it makes the device Amazon.
    static inline const std::string kAmazonInstaller = "com.amazon.venezia";

    struct Options {
        // Package id of the store app that installed this one ("" when none is known).
        std::string installerPackageName;
        // Limits of the manager's requests and of a full-screen provider's show.
        platform::HttpLimits limits = platform::kAnswerLimits;
        // Where the requests go, in place of the settings asset's server and probe sites.
        AdServerConfig server;
    };

    // Throws the configuration errors of the router and the manager (InvalidOperationError,
    // std::invalid_argument); the game then runs without ads.
    OrbelAds(engine::Component& MONOTHREAD, ModuleFactory MODULES, Options OPTIONS);
    ~OrbelAds() override;
    OrbelAds(const OrbelAds&) = delete;
    OrbelAds& operator=(const OrbelAds&) = delete;

    void ShowBanner();
    void HideBanner() override;
    void DestroyBanner();
    void ShowInterstitial();
    void HideInterstitial();
    void ShowRewardVideo();
    void HideRewardVideo();
    // The manager's close callback, then the event (whose first callback is the manager's again).
    void OnInterstitialAdClose();
    void OnRewardAdClose();
    // Forces AD_SOURCE for every slot, or lifts the force when it is already forced.
    void ToggleAdVender(AdSource AD_SOURCE);
    // The next show of the slot goes to AD_SOURCE (none: lifts it); the other slots keep theirs.
    void ForceNextShow(OrbelDatabaseIds::AdType AD_TYPE, AdSource AD_SOURCE);
    // Removes the framework's cache files; the number removed.
    int ClearCacheFiles() { return ads->ClearCacheFiles(); }
    // Whether the provider's module exists.
    bool CheckIfSourceEnabled(AdSource AD_SOURCE) const;

    Device currentDevice() const { return currentDevice_; }
    OrbelAdHandlers& handlers() { return *handlers_; }

    // The manager.
    std::unique_ptr<OrbelAdManager> ads;

private:
    class RouterEvents;

    Device currentDevice_;
    std::unique_ptr<RouterEvents> routerEvents_;
    std::unique_ptr<OrbelAdHandlers> handlers_;
};

}  // namespace orbel
