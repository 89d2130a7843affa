// Serving: which provider serves the next ad of a slot, the one chooser all three slots
// share, the slot operations, and the full-screen slots' one-close-per-request rule.
#include <algorithm>
#include <cstdio>
#include <utility>

#include "ads/core/CoroutineWithData.h"
#include "ads/core/InvalidOperationError.h"
#include "ads/house/LocalAdChoice.h"
#include "ads/manager/OrbelAdManager.h"
#include "ads/manager/ProviderAnswers.h"
#include "ads/vocabulary/ProviderNames.h"
#include "engine/Component.h"
#include "engine/Engine.h"
#include "platform/Log.h"

namespace {

using OrbelDatabaseIds::ProviderNames;

bool failedAnswer(const std::string& text) { return text.empty() || text.find("ERROR") != std::string::npos; }

bool validType(OrbelDatabaseIds::AdType type) {
    return type == OrbelDatabaseIds::AdType::Banner || type == OrbelDatabaseIds::AdType::Interstitial ||
           type == OrbelDatabaseIds::AdType::Reward;
}

}  // namespace

// --- The serving decision ---

std::optional<std::string> OrbelAdManager::ChooseByWeight(const ChoiceList& list, std::int64_t roll) {
    std::vector<std::int32_t> priorities;
    priorities.reserve(list.size());
    for (const ServedAd& entry : list) priorities.push_back(entry.Priority);
    const std::optional<std::size_t> chosen = house::chooseWeighted(priorities, roll);
    if (!chosen) return std::nullopt;
    return list[*chosen].adType.value_or("");
}

engine::Task<std::string> OrbelAdManager::ServeAd(AdType ADTOSERVE) {
    if (!validType(ADTOSERVE)) co_return "";
    while (!adsReady) co_await engine::nextFrame();

    if (forceSource != AdSource::none) {
        const std::string forced = OrbelDatabaseIds::memberName(forceSource);
        platform::Log::info("Forced Ad from: " + forced);
        co_return forced;
    }

    CoroutineWithData<bool> serverProbe(mainMonoThread, CheckOnline());
    co_await serverProbe.coroutine();
    if (serverProbe.result().value_or(false)) {
        CoroutineWithData<std::string> answer(mainMonoThread,
                                              DownloadString(servedUri_, providerForm(ADTOSERVE, enabledAds_)));
        co_await answer.coroutine();
        const std::string text = answer.result().value_or("");
        if (failedAnswer(text)) co_return "";
        co_return manager::parseServedProvider(text).value_or("");
    }

    // The ad server cannot be reached: is the device online at all?
    bool online = false;
    for (const std::string& site : connectivityProbes_) {
        CoroutineWithData<bool> siteProbe(mainMonoThread, CheckOnline(site));
        co_await siteProbe.coroutine();
        online = siteProbe.result().value_or(false);
        if (online) break;
    }
    if (!online) co_return CheckIfAdsEnabled(ProviderNames::OrbelAds) ? ProviderNames::OrbelAds : kOfflineNoLocalAds;

    const std::optional<ChoiceList>& list = slotOf(ADTOSERVE).choices;
    if (!list) co_return randomNonHouse();
    if (list->empty()) co_return kNoLocalAds;
    std::vector<std::int32_t> priorities;
    for (const ServedAd& entry : *list) priorities.push_back(entry.Priority);
    const std::int32_t total = house::priorityTotal(priorities);
    if (total < 0) co_return "";  // only a foreign cache file can hold such weights
    const int roll = mainMonoThread.engine().random().range(0, total);
    co_return ChooseByWeight(*list, roll).value_or("");
}

std::string OrbelAdManager::randomNonHouse() {
    std::vector<const std::string*> candidates;
    for (const std::string& name : enabledAds_) {
        if (name != ProviderNames::OrbelAds) candidates.push_back(&name);
    }
    if (candidates.empty()) return kNoProvider;
    const int last = static_cast<int>(candidates.size()) - 1;
    return *candidates[static_cast<std::size_t>(mainMonoThread.engine().random().range(0, last))];
}

// --- The chooser ---

engine::Task<void> OrbelAdManager::ChooseBannerAd() { return ChooseAd(AdType::Banner); }
engine::Task<void> OrbelAdManager::ChooseInterstitalAd() { return ChooseAd(AdType::Interstitial); }
engine::Task<void> OrbelAdManager::ChooseRewardAd() { return ChooseAd(AdType::Reward); }

engine::Task<void> OrbelAdManager::ChooseAd(AdType type) {
    AdSlot& slot = slotOf(type);
    const std::uint64_t request = slot.request;
    slot.selecting = true;
    CoroutineWithData<std::string> serve(mainMonoThread, ServeAd(type));
    co_await serve.coroutine();
    const std::string answer = serve.result().value_or("");

    // A destroy or hide while waiting cleared the flag, and the answer is then unusable; a
    // newer chooser may have started since, or the show watch closed the request, and the
    // slot is then none of this chooser's business.
    const bool mine = slot.request == request;
    const bool usable = mine && slot.selecting && !answer.empty() && answer.find("Error") == std::string::npos;
    if (!mine) co_return;
    slot.selecting = false;  // idle or serving before anyone hears of it
    if (usable) InitilizeAdModule(answer);
    if (usable && route(answer) != nullptr) {
        slot.current = answer;
        ShowOn(slot);
        co_return;
    }
    if (!answer.empty() && answer.find("Error") != std::string::npos) platform::Log::warning(answer);
    ReportUnserved(type);
}

engine::Task<void> OrbelAdManager::WatchShow(AdType type, std::uint64_t request) {
    co_await engine::waitRealSeconds(showLimitSeconds);
    AdSlot& slot = slotOf(type);
    if (!slot.requestOpen || slot.request != request || slot.shown) co_return;
    const std::string kind = OrbelDatabaseIds::memberName(type);
    const std::string what = slot.current.empty() ? "no provider was chosen for the " + kind
                                                  : slot.current + " showed no " + kind;
    char limit[32];
    std::snprintf(limit, sizeof limit, "%g", showLimitSeconds);
    platform::Log::warning("OrbelAdManager: " + what + " within " + limit + " s of the ask; closing it");
    // The request is over: a chooser still waiting for it is dropped, and the slot is free
    // for the next ask.
    ++slot.request;
    slot.selecting = false;
    if (iAdModule* module = route(slot.current)) (module->*slot.hide)();
    if (slot.requestOpen) ReportUnserved(type);
}

void OrbelAdManager::ReportUnserved(AdType type) {
    if (type == AdType::Interstitial) adHandler.OnInterstitialClosed(AdSource::none, std::nullopt);
    if (type == AdType::Reward) adHandler.OnRewardClosed(AdSource::none, std::nullopt);
}

// --- Routing and the slot operations ---

iAdModule* OrbelAdManager::route(const std::string& provider) const {
    if (provider == ProviderNames::OrbelAds) return orbelAds.get();
    if (provider == ProviderNames::AdMob) return adMobAds.get();
    if (provider == ProviderNames::AppLovin) return appLovinAds.get();
    return nullptr;
}

void OrbelAdManager::ShowOn(AdSlot& slot) {
    if (!slot.current.empty()) {
        if (iAdModule* module = route(slot.current)) ShowThrough(slot, *module);
        return;
    }
    if (slot.selecting) return;
    ++slot.request;
    engine::Engine& engine = mainMonoThread.engine();
    if (slot.hide != nullptr) {
        // A full-screen show is bounded from the moment it is asked for, whatever set-up,
        // the serving decision and the provider then wait for.
        slot.requestOpen = true;
        slot.shown = false;
        engine.startRoutine(mainMonoThread, WatchShow(slot.type, slot.request));
    }
    engine.startRoutine(mainMonoThread, ChooseAd(slot.type));
}

void OrbelAdManager::ShowThrough(AdSlot& slot, iAdModule& module) {
    try {
        (module.*slot.show)();
    } catch (const InvalidOperationError& error) {
        platform::Log::error("OrbelAdManager: " + slot.current + " refused to show a " +
                             OrbelDatabaseIds::memberName(slot.type) + ": " + error.what());
        if (const std::string line = settingLineOf(error); !line.empty()) platform::Log::error(line);
        slot.current.clear();
        if (slot.requestOpen) ReportUnserved(slot.type);
    }
}

void OrbelAdManager::CloseSlot(AdSlot& slot) {
    slot.requestOpen = false;
    slot.current.clear();
    if (const AdSlot& banner = slotOf(AdType::Banner); !banner.current.empty()) ShowBanner();
}

void OrbelAdManager::ShowBanner() { ShowOn(slotOf(AdType::Banner)); }

void OrbelAdManager::HideBanner() {
    if (iAdModule* module = route(slotOf(AdType::Banner).current)) module->HideBannerAd();
}

void OrbelAdManager::DestroyBanner() {
    AdSlot& slot = slotOf(AdType::Banner);
    if (iAdModule* module = route(slot.current)) {
        module->DestroyBannerAd();
    } else {
        slot.selecting = false;
    }
    slot.current.clear();
}

void OrbelAdManager::ShowInterstitial() { ShowOn(slotOf(AdType::Interstitial)); }

void OrbelAdManager::HideInterstitial() {
    AdSlot& slot = slotOf(AdType::Interstitial);
    // Superseded: whatever the provider reports for this request from now on is not passed on.
    slot.requestOpen = false;
    if (iAdModule* module = route(slot.current)) {
        module->HideInterstitial();
    } else {
        slot.selecting = false;
    }
    OnInterstitialAdClose();
}

void OrbelAdManager::OnInterstitialAdClose() { CloseSlot(slotOf(AdType::Interstitial)); }

void OrbelAdManager::ShowRewardVideo() {
    AdSlot& slot = slotOf(AdType::Reward);
    if (slot.current.empty() && !slot.selecting) platform::Log::info("Looking for Reward");
    ShowOn(slot);
}

void OrbelAdManager::HideRewardVideo() {
    AdSlot& slot = slotOf(AdType::Reward);
    slot.requestOpen = false;
    if (iAdModule* module = route(slot.current)) {
        module->HideRewardVideo();
    } else {
        slot.selecting = false;
    }
    OnRewardAdClose();
}

void OrbelAdManager::OnRewardAdClose() { CloseSlot(slotOf(AdType::Reward)); }

// --- The full-screen slots' gate ---

bool OrbelAdManager::AcceptClosed(AdType type) {
    if (!validType(type) || type == AdType::Banner) return true;
    AdSlot& slot = slotOf(type);
    if (!slot.requestOpen) {
        platform::Log::info("OrbelAdManager: a close of a " + OrbelDatabaseIds::memberName(type) +
                            " that is already over was not passed on");
        return false;
    }
    slot.requestOpen = false;
    return true;
}

bool OrbelAdManager::AcceptShown(AdType type) {
    if (!validType(type) || type == AdType::Banner) return true;
    AdSlot& slot = slotOf(type);
    if (!slot.requestOpen || slot.shown) return false;
    slot.shown = true;
    return true;
}
