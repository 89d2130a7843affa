#pragma once
// A stand-in for the house-ad views, for tests and the headless harness: it draws nothing,
// keeps every view it was asked for, and lets the caller act as the player (tap, close) or
// as a view that cannot be built. Like the real views, a view raises its built event
// (Loaded / Shown) when it starts, in the frame after it was made, unless autoStart is off.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ads/house/HouseAdViews.h"

namespace engine {
class Component;
}

namespace orbel {

class RecordingHouseAdViews : public HouseAdViews {
public:
    enum class Kind { Banner, Interstitial };

    struct View {
        Kind kind = Kind::Banner;
        std::shared_ptr<const OrbelLocalAd> ad;
        HouseBannerEvents banner;
        HouseInterstitialEvents interstitial;
        std::uint64_t createdFrame = 0;
        bool active = true;
        bool destroyed = false;
        bool started = false;

        const NullableText& adId() const { return ad->Ad_Id; }
    };
    using ViewRef = std::shared_ptr<View>;

    // HOST runs the start of each view; it must outlive the views' start.
    explicit RecordingHouseAdViews(engine::Component& HOST, bool autoStart = true);

    std::unique_ptr<HouseAdView> CreateBanner(std::shared_ptr<const OrbelLocalAd> bannerAd,
                                              HouseBannerEvents events) override;
    std::unique_ptr<HouseAdView> CreateInterstitial(std::shared_ptr<const OrbelLocalAd> interstitialAd,
                                                    HouseInterstitialEvents events) override;

    // Every view made so far, oldest first.
    const std::vector<ViewRef>& views() const { return views_; }
    std::size_t count(Kind kind) const;
    // The newest view of the kind, or null.
    ViewRef last(Kind kind) const;

    // What happens to a view; each does nothing to a destroyed view.
    void start(View& view);  // built: raises OnBannerLoaded / OnIntShown once
    void tap(View& view);    // the player taps the ad: OnBannerClicked / OnIntClicked
    void close(View& view);  // the player taps the close button: OnIntClosed
    void fail(View& view, const std::string& message);  // cannot be built: OnBannerFailed / OnIntFailed

    // Called with a line for everything done to a view ("banner b1 made", "... hidden").
    std::function<void(const std::string&)> onChange;

private:
    std::unique_ptr<HouseAdView> make(Kind kind, std::shared_ptr<const OrbelLocalAd> ad, HouseBannerEvents banner,
                                      HouseInterstitialEvents interstitial);
    void note(const View& view, const std::string& what) const;

    engine::Component* host_;
    bool autoStart_;
    std::vector<ViewRef> views_;
};

}  // namespace orbel
