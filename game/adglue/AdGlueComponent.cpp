#include "game/adglue/AdGlueComponent.h"

#include <exception>
#include <utility>
#include <vector>

#include "ads/facade/Events.h"
#include "engine/audio/AudioSource.h"
#include "engine/time/Clock.h"
#include "engine/Engine.h"
#include "engine/scene/Object.h"
#include "engine/scene/Scene.h"
#include "game/playfield/GamePrefs.h"
#include "game/playfield/SceneVocabulary.h"
#include "platform/Log.h"

namespace game {

namespace {

void setVolumeBelow(engine::Object& object, float volume) {
    for (const auto& component : object.components()) {
        if (auto* source = dynamic_cast<engine::AudioSource*>(component.get())) source->volume = volume;
    }
    for (engine::Object* child : object.children()) setVolumeBelow(*child, volume);
}

}  // namespace

AdGlueComponent::AdGlueComponent(Modules modules, orbel::OrbelAds::Options options)
    : modules_(std::move(modules)), options_(std::move(options)) {}

AdGlueComponent::~AdGlueComponent() = default;

std::unique_ptr<engine::Component> AdGlueComponent::clone() const { return std::make_unique<AdGlueComponent>(modules_, options_); }

void AdGlueComponent::initializeAds() {
    try {
        ads = std::make_unique<orbel::OrbelAds>(*this, modules_ ? modules_(*this) : orbel::ModuleFactory{}, options_);
    } catch (const std::exception& error) {
        platform::Log::error("game", std::string("AddsTemp: the ad framework could not start (") + error.what() +
                             "); the game runs without ads");
        if (const std::string line = orbel::settingLineOf(error); !line.empty()) platform::Log::error("game", line);
        ads.reset();
        return;
    }
    ads->OnInterstitialShown.add([this] { onAdOpened(); });
    ads->OnInterstitialClosed.add([this] { onAdClosed(); });
    engine::Preferences& store = prefs();
    if (store.intValue(prefkeys::GameCount) == 1) {
        showInterstitial();
    } else {
        store.setInt(prefkeys::GameCount, 1);
    }
    showBanner();
}

void AdGlueComponent::showBanner() {
    if (ads) ads->ShowBanner();
}

void AdGlueComponent::hideBanner() {
    if (ads) ads->DestroyBanner();
}

void AdGlueComponent::showInterstitial() {
    if (ads) ads->ShowInterstitial();
}

void AdGlueComponent::destroyInterstitial() {
    if (ads) ads->HideInterstitial();
    // A hide ends an interstitial on screen without a close (a game started under it): what
    // the close would have undone is undone here, or the waves would stay silent.
    if (interstitialUp_) endInterstitial();
}

void AdGlueComponent::gameStarting() {
    hideBanner();
    destroyInterstitial();
}

void AdGlueComponent::gameOver() { showBanner(); }

void AdGlueComponent::showContinueInterstitial() {
    // Without a facade no close can ever follow: the continue is granted at once.
    if (!ads) return;
    readyToPlay = false;
    hideBanner();
    showInterstitial();
}

void AdGlueComponent::onAdOpened() {
    interstitialUp_ = true;
    silencedInFrame_ = time().frameCount();
    readyToPlay = false;
    prefs().setInt(prefkeys::GameCount, -1);
    setMachineVolume(defaultVolume * 0);
}

void AdGlueComponent::onAdClosed() {
    interstitialUp_ = false;
    destroyInterstitial();
    endInterstitial();
}

void AdGlueComponent::endInterstitial() {
    interstitialUp_ = false;
    readyToPlay = true;
    // A player who never set a master volume hears the waves at their authored volume, as
    // every other sound.
    setMachineVolume(defaultVolume * storedVolume(prefs()).value_or(1.0f));
}

// A wave spawned while the interstitial is up comes with its own volume. Objects get no
// callbacks in the frame that made them, and "Main Camera" is older than every wave, so
// the glue's first callback of the next frame silences the wave before it steps or plays.
void AdGlueComponent::keepWavesSilent() {
    if (!interstitialUp_) return;
    const std::uint64_t frame = time().frameCount();
    if (frame == silencedInFrame_) return;
    silencedInFrame_ = frame;
    setMachineVolume(defaultVolume * 0);
}

void AdGlueComponent::setMachineVolume(float volume) {
    scene().findAllWithTag(tags::Machine, machines_);
    for (engine::Object* machine : machines_) setVolumeBelow(*machine, volume);
}

}  // namespace game
