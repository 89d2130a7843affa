#pragma once
// The desktop stand-in for the ad network's SDK. It makes no network traffic: loads are
// answered after the behaviour file's latency with an ad, no fill or an error (or never);
// ads on screen are plain test ads (a labelled banner strip at the bottom, a full-screen
// interstitial, a reward video with a countdown), and a scripted user clicks, closes or
// watches them as the behaviour file says. Real taps (tap()) work too.
//
// Every answer and event goes into a queue and is delivered by poll(), which the game
// thread calls once per frame: an event is delivered in a later frame than the call or
// event that caused it, once, and never off the game thread (calls from another thread
// are refused with a log line). Times come from the engine's clock through TimeSource,
// never from the wall clock. Ads must not outlive the SDK that made them.
#include <cstdint>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "platform/adsdk/AdBehaviour.h"
#include "platform/adsdk/AdSdk.h"

namespace platform::adsdk {

class SimulatedBanner;
class SimulatedFullScreenAd;

// The engine's real-time clock and frame counter, as the SDK reads them.
struct SdkTime {
    double seconds = 0;
    std::uint64_t frame = 0;
};
using TimeSource = std::function<SdkTime()>;

class SimulatedAdSdk : public AdSdk {
public:
    // The thread that makes the SDK is the game thread.
    SimulatedAdSdk(AdBehaviour behaviour, TimeSource clock);
    ~SimulatedAdSdk() override;

    void setEventsOnGameThread(bool on) override;
    void initialize(std::function<void()> completed) override;
    std::shared_ptr<BannerView> createBanner(const std::string& unitId, AdSize size, AdPosition position) override;
    void loadInterstitial(const std::string& unitId, const AdRequest& request,
                          LoadCallback<InterstitialAd> completed) override;
    void loadRewarded(const std::string& unitId, const AdRequest& request, LoadCallback<RewardedAd> completed) override;
    void poll() override;
    void draw(Renderer& renderer) override;
    bool tap(float x, float y) override;
    // The areas tap() acts on, at the size last drawn (540 × 960 before the first draw).
    TouchAreas touchAreas() const override;

    // --- What the test ads and tests read. ---
    const AdBehaviour& behaviour() const { return behaviour_; }
    SdkTime now() const { return clock_(); }
    // Loads asked for so far, per ad type.
    std::size_t loadsMade(AdKind kind) const { return loads_[static_cast<int>(kind)]; }
    // Answers and events waiting for a later poll.
    std::size_t queued() const { return queue_.size(); }
    // The banner on screen (loaded, not hidden, not destroyed), or null.
    const SimulatedBanner* visibleBanner() const { return bannerOnScreen(); }
    // The full-screen ad on screen, or null.
    const SimulatedFullScreenAd* fullScreen() const { return showing_.get(); }

    // --- Used by the ad objects. ---
    // Queues `deliver` for the first poll of a later frame at least `delay` seconds from now.
    void post(double delay, std::function<void()> deliver);
    // False (and a log line) when called off the game thread.
    bool onGameThread(const char* call) const;
    // The full-screen ad that is showing; null to clear (only by that ad).
    void setShowing(std::shared_ptr<SimulatedFullScreenAd> ad) { showing_ = std::move(ad); }
    void clearShowing(const SimulatedFullScreenAd* ad);
    std::size_t nextLoadIndex(AdKind kind) { return loads_[static_cast<int>(kind)]++; }

private:
    struct Pending {
        double due;
        std::uint64_t frame;  // frame in which it was queued: delivered in a later one only
        std::uint64_t order;
        std::function<void()> deliver;
    };
    SimulatedBanner* bannerOnScreen() const;
    template <class Ad>
    void load(AdKind kind, const std::string& unitId, LoadCallback<Ad> completed);

    AdBehaviour behaviour_;
    TimeSource clock_;
    std::thread::id gameThread_;
    std::vector<Pending> queue_;
    std::vector<Pending> due_;  // scratch of poll(), kept to avoid allocating every frame
    std::uint64_t nextOrder_ = 0;
    std::size_t loads_[3] = {0, 0, 0};
    std::vector<std::weak_ptr<SimulatedBanner>> banners_;
    std::shared_ptr<SimulatedFullScreenAd> showing_;
    int lastWidth_ = 540;
    int lastHeight_ = 960;
};

}  // namespace platform::adsdk
