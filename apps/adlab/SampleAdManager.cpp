/*
 * Runs the ad framework for a test scene: start creates it, update copies its provider states onto
 * the toggle buttons, and the public calls forward to it. They all share the ads pointer, which
 * stays null when construction throws, so every use tests it first. The toggles also pass through
 * SetBGColor, which works from the current and default colours that start reads from the camera.
 */
#include "apps/adlab/SampleAdManager.h"

#include <exception>
#include <utility>

#include "ads/facade/Events.h"
#include "engine/scene/Object.h"
#include "engine/scene/Scene.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Button.h"
#include "platform/Log.h"

namespace {

using orbel::OrbelDatabaseIds::AdSource;

// Null when the scene has no such object or the object has no camera, so callers test the result.
// The lookup is repeated on each use and no camera pointer is kept.
engine::Camera* mainCamera(engine::Scene& scene) {
    engine::Object* object = scene.find("Main Camera");
    return object != nullptr ? object->get<engine::Camera>() : nullptr;
}

// Compares the squared distance over four channels, which saves a square root; the limit is about
// 0.00001 squared. A single channel off by 0.000005 gives 2.5e-11 and counts as equal, one off by
// 0.00002 gives 4e-10 and does not.
bool sameColor(engine::Color a, engine::Color b) {
    const float dr = a.r - b.r, dg = a.g - b.g, db = a.b - b.b, da = a.a - b.a;
    return dr * dr + dg * dg + db * db + da * da < 9.9999994e-11f;
}

}  // namespace

SampleAdManager::SampleAdManager(Modules modules, orbel::OrbelAds::Options options)
    : modules_(std::move(modules)), options_(std::move(options)) {}

SampleAdManager::~SampleAdManager() = default;

// Hands on just the factory and the options. The copy has a null ads until its own start runs,
// because a framework is owned by one component.
std::unique_ptr<engine::Component> SampleAdManager::clone() const {
    return std::make_unique<SampleAdManager>(modules_, options_);
}

void SampleAdManager::start() {
    // Without a camera both colours keep the opaque black of their initializers.
    if (engine::Camera* camera = mainCamera(scene())) currentColor = defaultColor = camera->backgroundColor;
    try {
        ads = std::make_unique<orbel::OrbelAds>(*this, modules_ ? modules_(*this) : orbel::ModuleFactory{}, options_);
    } catch (const std::exception& error) {
        platform::Log::error("adlab", std::string("SampleAdManager: the ad framework could not start (") + error.what() + ")");
        if (const std::string line = orbel::settingLineOf(error); !line.empty()) platform::Log::error("adlab", line);
    }
}

void SampleAdManager::update() {
    static const Toggle kToggles[] = {
        {AdSource::OrbelAds, "OrbelAds Toggle", &SampleAdManager::orbelAds, &SampleAdManager::orbelEnabled},
        {AdSource::AdMob, "AdMob Toggle", &SampleAdManager::AdMobAds, &SampleAdManager::adMobEnabled},
        {AdSource::AppLovin, "AppLovin Toggle", &SampleAdManager::AppLovinAds, &SampleAdManager::appLovinEnabled},
    };
    if (!ads) return;
    for (const Toggle& toggle : kToggles) refresh(toggle);
}

void SampleAdManager::refresh(const Toggle& toggle) {
    const bool enabled = ads->CheckIfSourceEnabled(toggle.source);
    // The flag holds the state last written to the button, so the name lookup and the writes below
    // run on a change and not every frame.
    if (enabled == this->*toggle.enabled) return;
    this->*toggle.enabled = enabled;
    engine::ObjectRef& button = this->*toggle.button;
    if (!button.get()) {
        if (engine::Object* found = scene().find(toggle.buttonName)) button = found->ref();
    }
    if (engine::Button* control = button.get<engine::Button>()) control->interactable = enabled;
    if (ui::Button* control = button.get<ui::Button>()) control->interactable = enabled;
}

void SampleAdManager::ShowBanner() {
    if (ads) ads->ShowBanner();
}
void SampleAdManager::HideBanner() {
    if (ads) ads->HideBanner();
}
void SampleAdManager::CloseBanner() {
    if (ads) ads->DestroyBanner();
}
void SampleAdManager::ShowInterstitial() {
    if (ads) ads->ShowInterstitial();
}
void SampleAdManager::ShowReward() {
    if (ads) ads->ShowRewardVideo();
}

void SampleAdManager::ToggleOrbelAds() {
    if (ads) ads->ToggleAdVender(AdSource::OrbelAds);
    SetBGColor({0, 0, 1, 1});
}
void SampleAdManager::ToggleAdMobAds() {
    if (ads) ads->ToggleAdVender(AdSource::AdMob);
    SetBGColor({1, 0, 0, 1});
}
void SampleAdManager::ToggleAppLovinAds() {
    if (ads) ads->ToggleAdVender(AdSource::AppLovin);
    SetBGColor({1, 0.5f, 0, 1});
}

void SampleAdManager::SetBGColor(engine::Color NEW_COLOR) {
    // With red current, a second {1, 0, 0, 1} matches and selects the default; with blue current
    // it does not match, so red replaces blue directly.
    currentColor = sameColor(NEW_COLOR, currentColor) ? defaultColor : NEW_COLOR;
    applyBackground();
}

void SampleAdManager::applyBackground() {
    if (engine::Camera* camera = mainCamera(scene())) camera->backgroundColor = currentColor;
}
