#pragma once
// The network provider as the ad manager sees it: a plain object behind iAdModule that
// reads the settings asset "OrbelAdSettings.AdMob", finds or makes the scene object
// "AdMobBridgeModule" with its AdMobBridge, and forwards each operation to that bridge.
//
// Construction fails with InvalidOperationError (the manager then leaves the provider out)
// when the settings asset is missing or when the SDK handed in cannot be made (none was, or
// the simulated SDK's behaviour file is missing or refused); nothing is added to the scene then. Empty unit ids
// are a warning (ERROR 01 listing them): the module is made, and a show of a kind without an
// id fails with the bridge's "No Valid ID" error, which the manager turns into that show's
// failure alone.
#include <memory>

#include "ads/admob/AdMobModuleSettings.h"
#include "ads/admob/NetworkSdk.h"
#include "ads/vocabulary/DatabaseIds.h"
#include "ads/vocabulary/iAdModule.h"
#include "engine/scene/ObjectRef.h"
#include "platform/adsdk/AdSdk.h"

namespace engine {
class Component;
}

namespace orbel {

class AdMobBridge;
class OrbelAdHandlers;

class AdMobAdModule : public iAdModule {
public:
    using Device = OrbelDatabaseIds::Device;

    static inline const std::string kBridgeObjectName = "AdMobBridgeModule";

    // AD_HANDLER: the event router, which must outlive the bridge; HOST: a component of the
    // scene the bridge object goes into (the framework's host object); SDK: the app's ad SDK.
    AdMobAdModule(OrbelAdHandlers& AD_HANDLER, engine::Component& HOST, Device CURR_DEVICE, NetworkSdk SDK);
    // The same with settings already loaded (checked as LoadSettings checks them).
    AdMobAdModule(OrbelAdHandlers& AD_HANDLER, engine::Component& HOST, Device CURR_DEVICE,
                  const AdMobModuleSettings& settings, NetworkSdk SDK);

    // The settings asset; a missing asset throws ERROR 00, and a store device whose enabled
    // flag is set gets a warning (ERROR 01) listing its empty unit ids.
    static AdMobModuleSettings LoadSettings(Device CURR_DEVICE);

    void ShowBannerAd() override;
    void HideBannerAd() override;
    void DestroyBannerAd() override;
    void ShowInterstitialAd() override;
    void HideInterstitial() override;
    void ShowRewardVideo() override;
    void HideRewardVideo() override;

    // The scene object "AdMobBridgeModule" and its bridge; null once the object is gone.
    engine::ObjectRef AdMobBridgeModule;
    AdMobBridge* bridgeModule() const;

private:
    // Steps 2 on of the construction: device, unit ids, the bridge object and component.
    void construct(engine::Component& HOST, Device CURR_DEVICE, const AdMobModuleSettings& settings,
                   const NetworkSdk& SDK);
    // The bridge, or null with a log line naming the operation.
    AdMobBridge* bridgeFor(const char* operation) const;

    OrbelAdHandlers* adHandler_;
};

}  // namespace orbel
