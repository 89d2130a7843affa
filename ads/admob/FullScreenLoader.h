#pragma once
// One kind of full-screen ad of the network bridge (interstitial or rewarded): its request
// budget, its pending show and the routine that loads an ad and shows it. The bridge owns
// one a kind. What tells the kinds apart is Kind; what the routine asks of the kind's SDK
// ad object and of its ad events goes through Operations.
//
// Request budget: requestLimit + Kind::extraRequests requests in a one-minute window of the
// real-time clock; a run starts a new window once the last one has passed, and a showable
// ad resets the count.
//
// A run gives the pending show up (Operations::closed) when no ad can be shown: the load
// failed, the budget is spent, or kLoadTimeoutSeconds passed without an answer or without
// the held ad becoming showable.
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <string>

#include "ads/vocabulary/DatabaseIds.h"
#include "engine/time/Routine.h"
#include "platform/adsdk/AdSdk.h"

namespace orbel {

class FullScreenLoader {
public:
    // Longest real-time wait for a load's answer, or for a held ad to become showable.
    static constexpr double kLoadTimeoutSeconds = 30.0;
    static constexpr double kRequestWindowSeconds = 60.0;

    // The real differences between the kinds.
    struct Kind {
        OrbelDatabaseIds::AdType type = OrbelDatabaseIds::AdType::Interstitial;
        // Requests a window allows beyond requestLimit.
        int extraRequests = 0;
        // Logged once a run while the held ad is not showable yet; "" for none.
        std::string waitLine;
        // A failed load starts a fresh run by itself (its failure event does), which carries
        // the pending show on; the run that made the request then ends without a close.
        bool failedLoadRunsAgain = false;
    };

    // The bridge's side of the kind. Every operation is called on the game thread.
    struct Operations {
        std::function<double()> now;  // real-time clock, seconds
        // The kind's ad object held now (maybe destroyed, not yet answered); null when none.
        std::function<platform::adsdk::FullScreenAd*()> held;
        // Drops the held ad and asks the SDK for a new one; the request calls newRequest().
        std::function<void()> request;
        // Hands the showable held ad to the SDK for the pending show.
        std::function<void()> show;
        std::function<void(const std::string& why)> failedToLoad;
        std::function<void()> closed;
        std::function<void()> budgetUsedUp;
    };

    // What became of one load request: the run that made it waits on this.
    struct LoadOutcome {
        bool failed = false;
    };

    // REQUEST_LIMIT is read at every run, so a change applies to the next one.
    FullScreenLoader(Kind KIND, Operations OPERATIONS, const int& REQUEST_LIMIT);
    FullScreenLoader(const FullScreenLoader&) = delete;
    FullScreenLoader& operator=(const FullScreenLoader&) = delete;

    // Accepts a show unless one is pending or on screen; then a run is to be started.
    bool ask();
    // Loads an ad within the budget and shows it for the pending show, or gives that show up.
    engine::Task<void> run();
    // A new load request, whose outcome the current run waits on.
    std::shared_ptr<LoadOutcome> newRequest();
    // Ends the pending show SHOW (when it is still the pending one) with a closed report.
    void giveUp(std::uint64_t SHOW);
    // Requests a window allows.
    int budget() const { return requestLimit_ + kind.extraRequests; }

    const Kind kind;
    int requests = 0;  // made in the current window
    // Real-time clock seconds at which the current window ends; the earliest time at first.
    double windowEnd = -std::numeric_limits<double>::infinity();
    bool showPending = false;  // accepted, not handed to the SDK yet
    bool onScreen = false;     // handed to the SDK, its close not reported yet
    int loadsInFlight = 0;     // load requests not answered yet (for the inspector)

private:
    Operations ops_;
    const int& requestLimit_;
    // Serial of the accepted show, so that a run gives up only the show it was started for.
    std::uint64_t show_ = 0;
    std::shared_ptr<LoadOutcome> lastRequest_;
};

}  // namespace orbel
