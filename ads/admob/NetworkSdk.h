#pragma once
// The network provider's SDK as the app hands it to the AdMob module: how to make it, and
// what the inspector shows for it. A phone build hands in its real SDK; the desktop hands in
// the simulated SDK with the behaviour file it chose (NetworkSdk::simulated).
#include <functional>
#include <memory>
#include <string>

#include "platform/adsdk/AdSdk.h"

namespace engine {
class Engine;
}

namespace orbel {

struct NetworkSdk {
    // Makes the SDK when the module makes its bridge object (not when a living bridge is
    // reused). Throws std::invalid_argument when the SDK cannot start.
    std::function<std::unique_ptr<platform::adsdk::AdSdk>()> make;
    // The simulated SDK's behaviour file, for the inspector; "" for a real SDK.
    std::string behaviourFile;

    // The simulated SDK behaving as `behaviourFile` says (platform/adsdk/AdBehaviour.h), on
    // the engine's real-time clock. A relative path is relative to the asset folder as it is
    // when the SDK is made; a file that is missing or refused throws std::invalid_argument then.
    static NetworkSdk simulated(std::string behaviourFile, engine::Engine& engine);
};

}  // namespace orbel
