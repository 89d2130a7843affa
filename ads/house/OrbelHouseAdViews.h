#pragma once
// The house-ad views the module shows in the game: each Create* makes a fresh scene object
// in the engine's current scene carrying an OrbelBanner or an OrbelInterstitials with its
// ad and the module's callbacks. The view starts, builds and raises its first event at the
// next frame (never inside Create*). Taps open links through LINK_OPENER (empty: the
// platform's opener).
#include <memory>

#include "ads/house/HouseAdViews.h"
#include "ads/house/HousePictures.h"
#include "ads/vocabulary/OrbelLocalAd.h"

namespace engine {
class Engine;
}

namespace orbel {

class OrbelHouseAdViews : public HouseAdViews {
public:
    explicit OrbelHouseAdViews(engine::Engine& HOST_ENGINE, OrbelLocalAd::LinkOpener LINK_OPENER = {});

    std::unique_ptr<HouseAdView> CreateBanner(std::shared_ptr<const OrbelLocalAd> bannerAd,
                                              HouseBannerEvents events) override;
    std::unique_ptr<HouseAdView> CreateInterstitial(std::shared_ptr<const OrbelLocalAd> interstitialAd,
                                                    HouseInterstitialEvents events) override;
    // Starts decoding the chosen record's pictures on a worker; its view takes them.
    void Prepare(const std::shared_ptr<const OrbelLocalAd>& chosenAd) override;

private:
    engine::Engine* engine_;
    OrbelLocalAd::LinkOpener linkOpener_;
    HousePictures pictures_;
};

}  // namespace orbel
