#pragma once
// The ad-network SDK as the network provider module drives it: a banner view, an
// interstitial ad and a rewarded ad, each with load, show, can-show and destroy, and their
// events. On a phone the network's own SDK stands behind this interface; on the desktop it is
// the simulated SDK (SimulatedAdSdk.h), scripted by a behaviour file.
//
// Threads and timing: every call is made on the game thread, and every callback and event
// is delivered on the game thread from poll(), in a later frame than the call that caused it,
// never from inside that call. An ad that has been destroyed delivers nothing further.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/adsdk/AdSdkTypes.h"

namespace platform {
class Renderer;
}

namespace platform::adsdk {

// Events of a banner view; any may be left empty.
struct BannerEvents {
    std::function<void()> loaded;
    std::function<void(const AdError&)> failedToLoad;
    std::function<void(const AdValue&)> paid;
    std::function<void()> impression;
    std::function<void()> clicked;
    std::function<void()> opened;  // full-screen content opened (the ad's page after a click)
    std::function<void()> closed;  // that content closed again
};

// Events of an interstitial or rewarded ad object; any may be left empty.
struct FullScreenEvents {
    std::function<void(const AdValue&)> paid;
    std::function<void()> impression;
    std::function<void()> clicked;
    std::function<void()> opened;
    std::function<void()> closed;
    std::function<void(const AdError&)> failedToShow;
};

class BannerView {
public:
    virtual ~BannerView() = default;
    // Loads an ad into the view; a loaded view is displayed without a further show().
    virtual void load(const AdRequest& request) = 0;
    virtual void show() = 0;
    virtual void hide() = 0;
    virtual void destroy() = 0;
    virtual BannerEvents& events() = 0;
};

class FullScreenAd {
public:
    virtual ~FullScreenAd() = default;
    // False once shown or destroyed.
    virtual bool canShow() const = 0;
    virtual void destroy() = 0;
    virtual FullScreenEvents& events() = 0;
};

class InterstitialAd : public FullScreenAd {
public:
    virtual void show() = 0;
};

class RewardedAd : public FullScreenAd {
public:
    using RewardCallback = std::function<void(const Reward&)>;
    // `earned` is called once, when the user has watched the ad to the end.
    virtual void show(RewardCallback earned) = 0;
};

class AdSdk {
public:
    // A load's answer: an ad, or nothing and (usually) an error.
    template <class Ad>
    using LoadCallback = std::function<void(std::shared_ptr<Ad>, std::optional<AdError>)>;

    virtual ~AdSdk() = default;

    // Asks the SDK to deliver its ad events on the game thread. The desktop SDK always does.
    virtual void setEventsOnGameThread(bool on) = 0;
    virtual void initialize(std::function<void()> completed) = 0;

    virtual std::shared_ptr<BannerView> createBanner(const std::string& unitId, AdSize size, AdPosition position) = 0;
    virtual void loadInterstitial(const std::string& unitId, const AdRequest& request,
                                  LoadCallback<InterstitialAd> completed) = 0;
    virtual void loadRewarded(const std::string& unitId, const AdRequest& request,
                              LoadCallback<RewardedAd> completed) = 0;

    // Delivers what is due: called once per frame on the game thread.
    virtual void poll() = 0;
    // Draws the ads on screen over the game, in pixels.
    virtual void draw(Renderer& renderer) = 0;
    // A tap at a pixel (origin top left); true when an ad on screen took it.
    virtual bool tap(float x, float y) = 0;

    // Where the ads on screen take touches, on the screen as last drawn: a full-screen ad
    // every touch, a banner those on its rectangle. The game must not see such a touch,
    // as on a phone, where the SDK's own views take it before the game does.
    struct TouchAreas {
        bool fullScreen = false;
        std::optional<PixelRect> banner;
    };
    virtual TouchAreas touchAreas() const = 0;
};

}  // namespace platform::adsdk
