/*
 * Takes one full-screen ad from request to show in a coroutine that polls once a frame. ask()
 * accepts a show and gives it a serial; run() notes that serial, spends a request from the budget,
 * waits for an ad and hands it over, or calls giveUp() with the serial when it can't.
 */
#include "ads/admob/FullScreenLoader.h"

#include <utility>

#include "platform/Log.h"

namespace orbel {

namespace {

const std::string kTimedOut = "Timed out: no answer to the load within 30 s";

}  // namespace

FullScreenLoader::FullScreenLoader(Kind KIND, Operations OPERATIONS, const int& REQUEST_LIMIT)
    : kind(std::move(KIND)), ops_(std::move(OPERATIONS)), requestLimit_(REQUEST_LIMIT) {}

bool FullScreenLoader::ask() {
    if (showPending || onScreen) return false;
    showPending = true;
    ++show_;
    return true;
}

std::shared_ptr<FullScreenLoader::LoadOutcome> FullScreenLoader::newRequest() {
    lastRequest_ = std::make_shared<LoadOutcome>();
    return lastRequest_;
}

void FullScreenLoader::giveUp(std::uint64_t SHOW) {
    // A run can outlast its show. If show 2 was accepted while the run for show 1 still waited,
    // show_ is 2 and that run must not close it.
    if (!showPending || show_ != SHOW) return;
    // Cleared before the report, so a closed() handler that calls ask() at once is accepted.
    showPending = false;
    ops_.closed();
}

engine::Task<void> FullScreenLoader::run() {
    // An ad on screen is left alone; its close starts the next run.
    if (onScreen) co_return;
    const std::uint64_t show = show_;
    // A run at 100 s opens a window ending at 160 s; one at exactly 160 s still counts against it,
    // one at 161 s starts a new count.
    if (ops_.now() > windowEnd) {
        windowEnd = ops_.now() + kRequestWindowSeconds;
        requests = 0;
    }
    if (platform::adsdk::FullScreenAd* ad = ops_.held()) ad->destroy();
    co_await engine::nextFrame();

    if (requests < budget()) {
        ops_.request();
        // request() must have called newRequest() by now. The run keeps its own pointer because a
        // later request replaces lastRequest_.
        const std::shared_ptr<LoadOutcome> outcome = lastRequest_;
        ++requests;
        const double deadline = ops_.now() + kLoadTimeoutSeconds;
        ++loadsInFlight;
        while (!ops_.held() && !outcome->failed && ops_.now() < deadline) co_await engine::nextFrame();
        --loadsInFlight;
        if (!ops_.held()) {
            if (outcome->failed && kind.failedLoadRunsAgain) co_return;
            if (!outcome->failed) ops_.failedToLoad(kTimedOut);
            giveUp(show);
            co_return;
        }
        co_await engine::nextFrame();
    } else if (!ops_.held()) {
        ops_.budgetUsedUp();
    }

    // A fresh 30 s, so a slow load followed by a slow ad can take about 60 s before the show is
    // given up.
    const double deadline = ops_.now() + kLoadTimeoutSeconds;
    bool waitLogged = false;
    while (platform::adsdk::FullScreenAd* ad = ops_.held()) {
        if (ad->canShow()) {
            ops_.show();
            requests = 0;
            co_return;
        }
        if (ops_.now() >= deadline) break;
        // Once a run, not once a frame.
        if (!kind.waitLine.empty() && !waitLogged) platform::Log::info("ads.network", kind.waitLine);
        waitLogged = true;
        co_await engine::nextFrame();
    }
    giveUp(show);
}

}  // namespace orbel
