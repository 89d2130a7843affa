/*
 * Packs the simulated ad SDK into a factory. Nothing is read from disk until make() runs, and each
 * call loads the behaviour file again.
 */
#include "ads/admob/NetworkSdk.h"

#include <filesystem>
#include <utility>

#include "engine/Engine.h"
#include "platform/adsdk/AdBehaviour.h"
#include "platform/adsdk/SimulatedAdSdk.h"
#include "platform/files/Paths.h"

namespace orbel {

NetworkSdk NetworkSdk::simulated(std::string behaviourFile, engine::Engine& engine) {
    NetworkSdk sdk;
    // Copied first, since the next statement moves the string into the lambda.
    sdk.behaviourFile = behaviourFile;
    // The engine is held by reference, here and in the clock callback, so it must outlive the
    // factory and the SDKs made.
    sdk.make = [file = std::move(behaviourFile), &engine]() -> std::unique_ptr<platform::adsdk::AdSdk> {
        std::filesystem::path path = file;
        if (path.is_relative()) path = platform::assetPath() / path;
        platform::adsdk::AdBehaviour behaviour = platform::adsdk::AdBehaviour::load(path);
        return std::make_unique<platform::adsdk::SimulatedAdSdk>(std::move(behaviour), [&engine] {
            return platform::adsdk::SdkTime{engine.time().realSecondsExact(), engine.time().frameCount()};
        });
    };
    return sdk;
}

}  // namespace orbel
