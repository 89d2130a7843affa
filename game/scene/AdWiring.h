#pragma once
// Puts the ad glue on "Main Camera": an AdGlueComponent whose module factory holds the house-ad
// module (drawn by the real house-ad views in this scene) and the network module over the
// app's ad SDK `sdk`. The ads' server is the settings asset's ("OrbelAdSettings") unless
// `server` overrides it.
#include "ads/facade/Providers.h"
#include "ads/vocabulary/AdServerConfig.h"

namespace engine {
class Engine;
class Object;
}

namespace game {

class AdGlueComponent;

AdGlueComponent& addAdGlue(engine::Object& mainCamera, const orbel::AdServerConfig& server, orbel::NetworkSdk sdk);

// Dump state "ads": whether the framework runs ("facade"), the provider now serving the
// banner and the interstitial slots (null when none), whether an interstitial is on screen
// ("interstitialUp") and the glue's readyToPlay.
void addAdStateWriter(engine::Engine& engine);

}  // namespace game
