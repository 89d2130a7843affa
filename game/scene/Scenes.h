#pragma once
// The game's scenes, registered with the engine in load order: the splash (index 0), which
// hands over to the game scene (index 1) after six seconds.
#include <string>

#include "ads/facade/Providers.h"
#include "ads/vocabulary/AdServerConfig.h"

namespace engine {
class Engine;
}

namespace platform {
class Analytics;
class LocalClock;
}  // namespace platform

namespace game {

inline constexpr int splashSceneIndex = 0;
inline constexpr int gameSceneIndex = 1;

struct GameConfig {
    // Whether "Main Camera" carries the ad glue. Off, the game runs with no ads at all (a
    // continue is granted at once), which keeps headless runs free of network timing.
    bool ads = false;
    // Where the ads' requests go, in place of the settings asset's server and probe sites.
    orbel::AdServerConfig adServer;
    // The network provider's ad SDK (none: the provider is left out).
    orbel::NetworkSdk adSdk;
    // The analytics service and local clock the front end reports through; they outlive
    // the engine. None: events go nowhere and the system clock tells the date.
    platform::Analytics* analytics = nullptr;
    const platform::LocalClock* localClock = nullptr;
};

void registerScenes(engine::Engine& engine, const GameConfig& config);

}  // namespace game
