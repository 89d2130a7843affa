#pragma once
// The ad framework's test scene: "Main Camera" with SampleAdManager (house ads through the
// real house-ad views, and the network module over the simulated SDK) and the event
// printer, and a UI layer with one button per operation, named as the operation
// ("ShowBanner", "HideBanner", "CloseBanner", "ShowInterstitial", "ShowReward") and the
// three provider toggles ("OrbelAds Toggle", "AdMob Toggle", "AppLovin Toggle").
#include <memory>
#include <string>

#include "apps/adlab/LabEvents.h"
#include "ads/vocabulary/OrbelLocalAd.h"
#include "platform/http/HttpLimits.h"

namespace engine {
class Engine;
class Scene;
}  // namespace engine

namespace adlab {

struct LabConfig {
    LabSink sink;
    // How the house-ad views open a link (empty: the platform's opener).
    orbel::OrbelLocalAd::LinkOpener linkOpener;
    // Limits of the framework's requests and of a full-screen show.
    platform::HttpLimits limits = platform::kAnswerLimits;
    // The simulated ad SDK's behaviour file, read each time the scene is built (none: the
    // network module has no SDK and is left out).
    std::shared_ptr<const std::string> behaviourFile;
};

void buildLabScene(engine::Engine& engine, engine::Scene& scene, const LabConfig& config);

}  // namespace adlab
