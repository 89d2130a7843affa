#pragma once
// The seam between the house-ad module and the views that draw its ads (the banner and the
// interstitial built in code on the UI layer). The module asks a HouseAdViews factory for a
// view of a chosen record, shows, hides and destroys it through HouseAdView, and hears what
// happens to it through the callbacks it passes at creation.
//
// Contract for an implementation:
//  - Create* makes the view in the current frame with its ad and callbacks already set; the
//    view raises nothing from inside Create* (the real views raise their first event when
//    they start, before their first frame).
//  - Every callback passes the record's Ad_Id. Loaded / Shown is raised once, when the view is
//    built; Clicked on every tap on the ad (the view then opens the record's link); Closed
//    when the player dismisses an interstitial; Failed when the view cannot be built (its
//    pictures cannot be decoded, say) and will show nothing.
//  - A view that is destroyed, by the module or with its scene, reads exists() == false and
//    raises nothing more. The module never calls a view that no longer exists.
//  - The record is shared with the catalogue: the view reads it and never changes it.
//  - Prepare is a hint that a record was chosen for a later show (the real views decode its
//    pictures ahead on a worker); it changes nothing the module can observe.
#include <functional>
#include <memory>
#include <string>

#include "ads/vocabulary/Nullable.h"
#include "ads/vocabulary/OrbelLocalAd.h"

namespace orbel {

using HouseAdEvent = std::function<void(const NullableText& AD_ID)>;
using HouseAdFailure = std::function<void(const NullableText& AD_ID, const std::string& message)>;

struct HouseBannerEvents {
    HouseAdEvent OnBannerLoaded;
    HouseAdEvent OnBannerClicked;
    HouseAdFailure OnBannerFailed;
};

struct HouseInterstitialEvents {
    HouseAdEvent OnIntShown;
    HouseAdEvent OnIntClicked;
    HouseAdEvent OnIntClosed;
    HouseAdFailure OnIntFailed;
};

// One live view (its scene object, for the real views).
class HouseAdView {
public:
    virtual ~HouseAdView() = default;
    // False once destroyed; a destroyed view counts as none.
    virtual bool exists() const = 0;
    // Shows (true) or hides (false) the view; a hidden view keeps its ad.
    virtual void SetActive(bool active) = 0;
    // Removes the view; it raises nothing afterwards.
    virtual void Destroy() = 0;
};

class HouseAdViews {
public:
    virtual ~HouseAdViews() = default;
    virtual std::unique_ptr<HouseAdView> CreateBanner(std::shared_ptr<const OrbelLocalAd> bannerAd,
                                                      HouseBannerEvents events) = 0;
    virtual std::unique_ptr<HouseAdView> CreateInterstitial(std::shared_ptr<const OrbelLocalAd> interstitialAd,
                                                            HouseInterstitialEvents events) = 0;
    virtual void Prepare(const std::shared_ptr<const OrbelLocalAd>& /*chosenAd*/) {}
};

}  // namespace orbel
