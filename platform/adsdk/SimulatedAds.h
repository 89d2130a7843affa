#pragma once
// The simulated SDK's ad objects. Each schedules its answers and events through the SDK's
// queue and drops everything still queued for it once destroyed.
#include <memory>
#include <string>

#include "platform/adsdk/AdBehaviour.h"
#include "platform/adsdk/AdSdk.h"

namespace platform::adsdk {

class SimulatedAdSdk;

// The error a load that finds no ad ends with, from the SDK or from an ad object.
inline const AdError kNoFill{3, "No fill."};

class SimulatedBanner : public BannerView, public std::enable_shared_from_this<SimulatedBanner> {
public:
    SimulatedBanner(SimulatedAdSdk& sdk, std::string unitId, AdSize size);

    void load(const AdRequest& request) override;
    void show() override;
    void hide() override;
    void destroy() override;
    BannerEvents& events() override { return events_; }

    // A tap on the banner: a click, then the ad's page opens and closes a second later.
    void click();

    const std::string& unitId() const { return unitId_; }
    AdSize size() const { return size_; }
    bool visible() const { return loaded_ && !hidden_ && !destroyed_; }
    bool destroyed() const { return destroyed_; }

private:
    // Queues `event` unless the banner is destroyed (or reloaded, for a load's answer) by then.
    void later(double delay, void (SimulatedBanner::*event)());
    void answerLoad();
    void failLoad();
    void reportOnScreen();
    void clickNow();
    void pageClosed();

    SimulatedAdSdk& sdk_;
    std::string unitId_;
    AdSize size_;
    BannerEvents events_;
    AdError loadError_;
    bool loaded_ = false;
    bool hidden_ = false;
    bool destroyed_ = false;
    bool pageOpen_ = false;
};

// An interstitial or a rewarded ad: loaded, then shown once.
class SimulatedFullScreenAd : public std::enable_shared_from_this<SimulatedFullScreenAd> {
public:
    enum class State { Ready, Showing, Closed };

    SimulatedFullScreenAd(SimulatedAdSdk& sdk, AdKind kind, std::string unitId);
    virtual ~SimulatedFullScreenAd() = default;

    bool canShow() const { return state_ == State::Ready && !destroyed_; }
    void destroy();
    FullScreenEvents& events() { return events_; }

    // What the test-ad drawing and real taps need.
    AdKind kind() const { return kind_; }
    const std::string& unitId() const { return unitId_; }
    State state() const { return state_; }
    bool destroyed() const { return destroyed_; }
    // Seconds the ad has been on screen.
    double shownFor() const;
    bool rewardEarned() const { return rewardGiven_; }
    // A tap on the close button (closes, in the next frame) or elsewhere on the ad (a click).
    void tapClose();
    void tapAd();

protected:
    void showWith(RewardedAd::RewardCallback earned);

private:
    void later(double delay, void (SimulatedFullScreenAd::*event)());
    void failShow();
    void open();
    void impression();
    void paid();
    void clicked();
    void earn();
    void close();

    SimulatedAdSdk& sdk_;
    AdKind kind_;
    std::string unitId_;
    FullScreenEvents events_;
    RewardedAd::RewardCallback earned_;
    AdError showError_;
    State state_ = State::Ready;
    bool destroyed_ = false;
    bool rewardGiven_ = false;
    double openedAt_ = 0;
};

class SimulatedInterstitial : public InterstitialAd, public SimulatedFullScreenAd {
public:
    SimulatedInterstitial(SimulatedAdSdk& sdk, std::string unitId)
        : SimulatedFullScreenAd(sdk, AdKind::Interstitial, std::move(unitId)) {}
    bool canShow() const override { return SimulatedFullScreenAd::canShow(); }
    void destroy() override { SimulatedFullScreenAd::destroy(); }
    FullScreenEvents& events() override { return SimulatedFullScreenAd::events(); }
    void show() override { showWith(nullptr); }
};

class SimulatedRewarded : public RewardedAd, public SimulatedFullScreenAd {
public:
    SimulatedRewarded(SimulatedAdSdk& sdk, std::string unitId)
        : SimulatedFullScreenAd(sdk, AdKind::Rewarded, std::move(unitId)) {}
    bool canShow() const override { return SimulatedFullScreenAd::canShow(); }
    void destroy() override { SimulatedFullScreenAd::destroy(); }
    FullScreenEvents& events() override { return SimulatedFullScreenAd::events(); }
    void show(RewardCallback earned) override { showWith(std::move(earned)); }
};

}  // namespace platform::adsdk
