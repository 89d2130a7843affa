#pragma once
// Drives the ad framework's test scene: one call per slot operation, meant for the scene's
// buttons, and three toggles that force a provider for every slot. The camera's background
// shows which provider is forced (blue house ads, red AdMob, orange AppLovin); pressing the
// same toggle again lifts the force and restores the default colour. Each toggle button
// ("OrbelAds Toggle", "AdMob Toggle", "AppLovin Toggle"; a world-space or a UI button) is
// interactable exactly while its provider's module exists.
#include <functional>
#include <memory>

#include "ads/facade/OrbelAds.h"
#include "ads/facade/Providers.h"
#include "engine/input/Button.h"
#include "engine/scene/Component.h"
#include "engine/Math.h"
#include "engine/scene/ObjectRef.h"

class SampleAdManager : public engine::Component {
public:
    // Makes the provider modules' factory when the component starts (see AdGlueComponent).
    using Modules = std::function<orbel::ModuleFactory(engine::Component& host)>;

    explicit SampleAdManager(Modules modules = {}, orbel::OrbelAds::Options options = {});
    ~SampleAdManager() override;
    std::unique_ptr<engine::Component> clone() const override;

    void start() override;
    void update() override;

    void ShowBanner();
    void HideBanner();
    void CloseBanner();
    void ShowInterstitial();
    void ShowReward();
    void ToggleOrbelAds();
    void ToggleAdMobAds();
    void ToggleAppLovinAds();
    void SetBGColor(engine::Color NEW_COLOR);

    std::unique_ptr<orbel::OrbelAds> ads;  // nothing when the framework could not start (logged)
    engine::ObjectRef orbelAds, AdMobAds, AppLovinAds;  // the toggle buttons, found by name when unset
    bool orbelEnabled = false, adMobEnabled = false, appLovinEnabled = false;
    engine::Color currentColor{0, 0, 0, 1};
    engine::Color defaultColor{0, 0, 0, 1};

private:
    struct Toggle {
        orbel::OrbelDatabaseIds::AdSource source;
        const char* buttonName;
        engine::ObjectRef SampleAdManager::*button;
        bool SampleAdManager::*enabled;
    };
    void refresh(const Toggle& toggle);
    void applyBackground();

    Modules modules_;
    orbel::OrbelAds::Options options_;
};
