/*
 * Puts the ad component on the main camera and reports its condition in the state dump. addAdGlue
 * hands the component a factory closure, which makes the ad modules once it is called with a host.
 * writeAds finds the component again through the camera's name at each dump and reads it without
 * changing it.
 */
#include "game/scene/AdWiring.h"

#include <memory>
#include <utility>

#include "ads/facade/Providers.h"
#include "engine/scene/Component.h"
#include "engine/Engine.h"
#include "engine/scene/Object.h"
#include "game/adglue/AdGlueComponent.h"
#include "game/inspector/AdInspector.h"
#include "game/playfield/SceneVocabulary.h"

namespace game {
namespace {

AdGlueComponent::Modules gameModules(orbel::NetworkSdk sdk) {
    return [sdk = std::move(sdk)](engine::Component& host) {
        // The house-ad views need the host's engine, so the set can't be built before a host is
        // given.
        orbel::ModuleFactory modules = orbel::ModuleFactory::withHouseAds(std::make_shared<orbel::OrbelHouseAdViews>(host.engine()));
        // Holds its own copy of the SDK, as the module may be made after the enclosing closure has
        // returned.
        modules.add("AdMob", [sdk](const orbel::ModuleContext& context) -> std::unique_ptr<orbel::iAdModule> {
            return std::make_unique<orbel::AdMobAdModule>(context.handlers, context.host, context.device, sdk);
        });
        return modules;
    };
}

// An empty name means that no provider serves the slot, and the dump shows this as null instead of
// an empty string.
nlohmann::json providerOrNull(const std::string& provider) {
    return provider.empty() ? nlohmann::json() : nlohmann::json(provider);
}

void writeAds(engine::Engine& engine, nlohmann::json& state) {
    engine::Object* camera = engine.scene().find(names::MainCamera);
    const AdGlueComponent* glue = camera != nullptr ? camera->get<AdGlueComponent>() : nullptr;
    if (glue == nullptr) {
        state["ads"] = nullptr;
        return;
    }
    // The glue can exist without a manager; facade is then false and both slots are null.
    const orbel::OrbelAdManager* manager = glue->ads ? glue->ads->ads.get() : nullptr;
    state["ads"] = {{"facade", manager != nullptr},
                    {"banner", manager != nullptr ? providerOrNull(manager->currentShownBanner()) : nullptr},
                    {"interstitial", manager != nullptr ? providerOrNull(manager->currentShownInterstitial()) : nullptr},
                    {"interstitialUp", glue->interstitialUp()},
                    {"readyToPlay", glue->readyToPlay}};
    // The inspector's facts only while it is open: a closed inspector costs the dump nothing.
    if (const AdInspector* inspector = camera->get<AdInspector>(); inspector != nullptr && inspector->isOpen()) {
        state["inspector"] = inspector->facts();
    }
}

}  // namespace

void addAdStateWriter(engine::Engine& engine) { engine.addStateWriter(writeAds); }

AdGlueComponent& addAdGlue(engine::Object& mainCamera, const orbel::AdServerConfig& server, orbel::NetworkSdk sdk) {
    orbel::OrbelAds::Options options;
    options.server = server;
    AdGlueComponent& glue = mainCamera.add<AdGlueComponent>(gameModules(std::move(sdk)), std::move(options));
    mainCamera.add<AdInspector>();
    return glue;
}

}  // namespace game
