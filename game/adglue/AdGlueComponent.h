#pragma once
// The ad glue on "Main Camera": owns the facade for the life of the scene, shows a banner
// on the title and game-over screens, removes ads when a game starts, asks for an
// interstitial at every second app start and when the continue offer ends, silences the
// crawler waves ("Machine") while an interstitial is up, and tells the continue offer
// through readyToPlay when the interstitial is over.
//
// When the facade cannot be made (a configuration error, logged), the game runs without
// ads: every ad call is skipped and a continue is granted at once (readyToPlay stays true).
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "ads/facade/OrbelAds.h"
#include "ads/facade/Providers.h"
#include "engine/scene/Component.h"
#include "game/playfield/AdGlue.h"

namespace game {

class AdGlueComponent : public engine::Component, public AdGlue {
public:
    // Makes the provider modules' factory when the component starts, with the component as
    // the host (house-ad views live in its scene). Empty: no provider modules.
    using Modules = std::function<orbel::ModuleFactory(engine::Component& host)>;

    explicit AdGlueComponent(Modules modules = {}, orbel::OrbelAds::Options options = {});
    ~AdGlueComponent() override;
    // A copy carries the configuration only; its facade is made when it starts.
    std::unique_ptr<engine::Component> clone() const override;

    void start() override { initializeAds(); }
    // While an interstitial is up, waves spawned since it opened are silenced too.
    void fixedUpdate() override { keepWavesSilent(); }
    void update() override { keepWavesSilent(); }

    // --- What the game calls ---
    void showBanner() override;
    // Destroys the banner (and clears its slot), rather than hiding it.
    void hideBanner() override;
    void showInterstitial() override;
    // Also ends an interstitial on screen for the glue (its hide raises no close).
    void destroyInterstitial() override;
    void gameStarting();
    void gameOver();
    // The continue offer's interstitial: readyToPlay goes false until it closes.
    void showContinueInterstitial() override;
    bool isReadyToPlay() const override { return readyToPlay; }
    // An interstitial is on screen: shown, and neither closed nor hidden since.
    bool interstitialUp() const { return interstitialUp_; }

    void initializeAds();
    void onAdOpened();
    void onAdClosed();

    bool readyToPlay = true;
    std::unique_ptr<orbel::OrbelAds> ads;
    float defaultVolume = 0.5f;

private:
    // Every sound source on a "Machine"-tagged object or below it.
    void setMachineVolume(float volume);
    // readyToPlay again and the waves' sound back.
    void endInterstitial();
    // Once a frame while the interstitial is up, at the glue's first callback of the frame.
    void keepWavesSilent();

    Modules modules_;
    orbel::OrbelAds::Options options_;
    bool interstitialUp_ = false;  // shown, and neither closed nor hidden since
    std::uint64_t silencedInFrame_ = 0;
    std::vector<engine::Object*> machines_;  // scratch of setMachineVolume, kept between frames
};

}  // namespace game
