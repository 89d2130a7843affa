/*
 * Assembles the test scene: a camera object carrying the ad manager and the event printer, an
 * event dispatcher, and a column of buttons that call the manager's methods. The configuration
 * flows into the manager as a module-building function and a set of options. A table of operations
 * drives the buttons, so an object's name, its label and the method it calls stay together in one
 * row.
 */
#include "apps/adlab/LabScene.h"

#include <array>
#include <memory>

#include "ads/facade/Providers.h"
#include "apps/adlab/SampleAdManager.h"
#include "engine/Engine.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Button.h"
#include "engine/ui/Dispatcher.h"
#include "engine/ui/Element.h"
#include "engine/ui/HitTesting.h"
#include "engine/ui/Image.h"
#include "engine/ui/Layer.h"
#include "engine/ui/Scaler.h"
#include "engine/ui/Text.h"

namespace adlab {
namespace {

constexpr engine::Color kDefaultBackground{0.18f, 0.18f, 0.2f, 1};

struct Operation {
    // Becomes the scene object's name, which a script's press step has to match exactly.
    const char* name;
    const char* label;
    void (SampleAdManager::*call)();
    // Provider toggles stay off until their provider's module exists (SampleAdManager
    // turns them on).
    bool toggle = false;
};

// Rows appear on screen from top to bottom in this order. The size must match the rows: with one
// too few, the last entry would have a null name and a null method.
constexpr std::array<Operation, 8> kOperations{{
    {"ShowBanner", "Show Banner", &SampleAdManager::ShowBanner},
    {"HideBanner", "Hide Banner", &SampleAdManager::HideBanner},
    {"CloseBanner", "Close Banner", &SampleAdManager::CloseBanner},
    {"ShowInterstitial", "Show Interstitial", &SampleAdManager::ShowInterstitial},
    {"ShowReward", "Show Reward", &SampleAdManager::ShowReward},
    {"OrbelAds Toggle", "Force OrbelAds", &SampleAdManager::ToggleOrbelAds, true},
    {"AdMob Toggle", "Force AdMob", &SampleAdManager::ToggleAdMobAds, true},
    {"AppLovin Toggle", "Force AppLovin", &SampleAdManager::ToggleAppLovinAds, true},
}};

// Returns a function instead of a finished factory because the house-ad views need the engine of
// the host component, known only when that function is called. The opener and the SDK are captured
// by value, so the result does not depend on the caller's configuration staying alive.
SampleAdManager::Modules labModules(orbel::OrbelLocalAd::LinkOpener opener, orbel::NetworkSdk sdk) {
    return [opener = std::move(opener), sdk = std::move(sdk)](engine::Component& host) {
        orbel::ModuleFactory modules = orbel::ModuleFactory::withHouseAds(std::make_shared<orbel::OrbelHouseAdViews>(host.engine(), opener));
        // The SDK is copied again into this inner function, so the factory can outlive the outer
        // one that made it.
        modules.add("AdMob", [sdk](const orbel::ModuleContext& context) -> std::unique_ptr<orbel::iAdModule> {
            return std::make_unique<orbel::AdMobAdModule>(context.handlers, context.host, context.device, sdk);
        });
        return modules;
    };
}

// A column of buttons in the middle of a 540 x 960 reference screen, below the banner's
// place at the top and above the screen's lower edge.
void makeButtons(engine::Scene& scene, SampleAdManager& lab) {
    engine::Object& root = scene.create("Lab Buttons");
    root.add<ui::Layer>().sortOrder = 10;
    root.add<ui::HitTesting>();
    auto& scaler = root.add<ui::Scaler>();
    scaler.mode = ui::ScaleMode::ScaleWithScreenSize;
    scaler.referenceResolution = {540, 960};
    scaler.matchWidthOrHeight = 0.5f;
    constexpr float kRow = 84;
    for (std::size_t i = 0; i < kOperations.size(); ++i) {
        const Operation& op = kOperations[i];
        engine::Object& button = scene.create(op.name, &root);
        auto& rect = button.add<ui::Element>();
        rect.anchor = {0.5f, 0.5f};
        // Offsets run from 300 for the first row to 300 - 84 * 7 = -288 for the eighth. With
        // buttons 68 high, rows of 84 leave a gap of 16; another row or a larger step moves the
        // column's end closer to the lower edge.
        rect.anchoredPosition = {0, 300 - kRow * static_cast<float>(i)};
        rect.size = {360, 68};
        button.add<ui::Image>().color = {0.85f, 0.85f, 0.9f, 1};
        auto& control = button.add<ui::Button>();
        control.interactable = !op.toggle;
        // The manager is held by reference, so it must live as long as the buttons can be clicked.
        // The method pointer is copied from the row.
        control.addListener([&lab, call = op.call](engine::Object&) { (lab.*call)(); });
        // The suffix keeps the label's name different from the button's, so the operation's name
        // belongs to one object.
        engine::Object& label = scene.create(std::string(op.name) + " Label", &button);
        auto& labelRect = label.add<ui::Element>();
        labelRect.anchor = {0.5f, 0.5f};
        labelRect.size = rect.size;
        auto& text = label.add<ui::Text>();
        text.text = op.label;
        text.fontSize = 28;
        text.color = {0.1f, 0.1f, 0.15f, 1};
    }
}

}  // namespace

void buildLabScene(engine::Engine& engine, engine::Scene& scene, const LabConfig& config) {
    engine.setTargetFrameRate(60);
    engine::Object& camera = scene.create("Main Camera");
    camera.setPosition({0, 0, -10});
    auto& cam = camera.add<engine::Camera>();
    cam.orthographicSize = 5;
    cam.backgroundColor = kDefaultBackground;
    // The file name is read through the shared pointer at this moment, so a name set after the
    // configuration was made takes effect when the scene is next built.
    const orbel::NetworkSdk sdk = config.behaviourFile ? orbel::NetworkSdk::simulated(*config.behaviourFile, engine) : orbel::NetworkSdk{};
    // Goes on the same object as the event printer, which looks the manager up there when it
    // starts. The buttons are made last because they need this reference.
    auto& lab = camera.add<SampleAdManager>(labModules(config.linkOpener, sdk), orbel::OrbelAds::Options{"", config.limits, {}});
    camera.add<LabEvents>(config.sink);
    scene.create("EventSystem").add<ui::Dispatcher>();
    makeButtons(scene, lab);
}

}  // namespace adlab
