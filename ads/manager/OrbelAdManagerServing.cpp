// Serving: which provider serves the next ad of a slot, the one chooser all three slots
// share, the slot operations, and the full-screen slots' one-close-per-request rule.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <utility>

#include "ads/core/CoroutineWithData.h"
#include "ads/core/InvalidOperationError.h"
#include "ads/house/LocalAdChoice.h"
#include "ads/manager/OrbelAdManager.h"
#include "ads/manager/ProviderAnswers.h"
#include "ads/vocabulary/ProviderNames.h"
#include "engine/scene/Component.h"
#include "engine/Engine.h"
#include "platform/Log.h"
#include "platform/files/Paths.h"

namespace orbel {

namespace {

using OrbelDatabaseIds::ProviderNames;

bool validType(OrbelDatabaseIds::AdType type) {
    return type == OrbelDatabaseIds::AdType::Banner || type == OrbelDatabaseIds::AdType::Interstitial ||
           type == OrbelDatabaseIds::AdType::Reward;
}

// Why a chooser's answer served nothing, in words; an error answer has its own line already,
// so this one does not repeat its text.
std::string unservedReason(const std::string& answer, bool usable) {
    // A usable answer gets this far only when no module could be routed for it, so this test comes
    // before the text of the answer is looked at.
    if (usable) return "module not built";
    if (answer.empty()) return "no fill";
    if (answer == OrbelAdManager::kOfflineNoLocalAds) return "offline, and house ads are not enabled";
    if (answer == OrbelAdManager::kNoProvider) return "no provider other than house ads is enabled";
    if (answer == OrbelAdManager::kNoLocalAds) return "the cached choice list is empty";
    return "the serving decision failed (logged above)";
}

}  // namespace

// --- The serving decision ---

std::optional<std::string> OrbelAdManager::ChooseByWeight(const ChoiceList& list, std::int64_t roll) {
    // The priorities are copied in list order, so the index that comes back also addresses the
    // list. No pick gives nothing, while a picked entry without an adType gives an empty name;
    // ServeAd turns both into an empty answer.
    std::vector<std::int32_t> priorities;
    priorities.reserve(list.size());
    for (const ServedAd& entry : list) priorities.push_back(entry.Priority);
    const std::optional<std::size_t> chosen = house::chooseWeighted(priorities, roll);
    if (!chosen) return std::nullopt;
    return list[*chosen].adType.value_or("");
}

// Works down a fixed order: a one-time forced provider, the standing forced source, the ad server,
// house ads when offline, then the cached choices. Past the type check every exit goes through
// decided(), which logs the outcome for the inspector. The caller gets a provider name, an empty
// string, or one of the error texts.
engine::Task<std::string> OrbelAdManager::ServeAd(AdType ADTOSERVE) {
    if (!validType(ADTOSERVE)) co_return "";
    while (!adsReady) co_await engine::nextFrame();
    AdSlot& slot = slotOf(ADTOSERVE);

    // Taken once: the name is moved out and the field cleared before returning, so the slot's next
    // request is decided normally. The explicit clear matters because a moved-from string has no
    // guaranteed content, and the test above relies on it being empty.
    if (!slot.forcedNext.empty()) {
        const std::string forced = std::move(slot.forcedNext);
        slot.forcedNext.clear();
        platform::Log::info("ads.manager", "Forced Ad from: " + forced);
        co_return decided(ADTOSERVE, forced, "forced");
    }
    // Unlike forcedNext this is not used up: it decides each later request of every slot for as
    // long as it is set.
    if (forceSource != AdSource::none) {
        const std::string forced = OrbelDatabaseIds::memberName(forceSource);
        platform::Log::info("ads.manager", "Forced Ad from: " + forced);
        co_return decided(ADTOSERVE, forced, "forced");
    }

    // A probe that ends without a result counts as unreachable.
    CoroutineWithData<bool> serverProbe(mainMonoThread, server.CheckOnline());
    co_await serverProbe.coroutine();
    if (serverProbe.result().value_or(false)) {
        CoroutineWithData<std::string> answer(mainMonoThread,
                                              server.DownloadString(servedUri_, providerForm(ADTOSERVE, enabledAds_)));
        co_await answer.coroutine();
        const std::string text = answer.result().value_or("");
        // Once the server is reachable its answer is final, and a failed one does not fall back to
        // the cached choices. The error text goes to the inspector only; the caller receives an
        // empty name.
        if (manager::failedAnswer(text)) co_return decided(ADTOSERVE, "", "server", text.empty() ? "no answer" : text);
        co_return decided(ADTOSERVE, manager::parseServedProvider(text).value_or(""), "server", "no fill");
    }

    // The ad server cannot be reached: is the device online at all?
    bool online = false;
    // Sites are tried one after another until the first that answers, so the wait grows with each
    // site that fails. An empty list means offline.
    for (const std::string& site : connectivityProbes_) {
        CoroutineWithData<bool> siteProbe(mainMonoThread, server.CheckOnline(site));
        co_await siteProbe.coroutine();
        online = siteProbe.result().value_or(false);
        if (online) break;
    }
    if (!online) {
        co_return decided(ADTOSERVE,
                          CheckIfAdsEnabled(ProviderNames::OrbelAds) ? ProviderNames::OrbelAds : kOfflineNoLocalAds,
                          "offline", "offline");
    }

    // Three different cases: no list at all picks at random among the enabled providers, an empty
    // list serves nothing, and a filled list is drawn by weight.
    const std::optional<ChoiceList>& list = slot.choices;
    if (!list) co_return decided(ADTOSERVE, randomNonHouse(), "random");
    if (list->empty()) co_return decided(ADTOSERVE, kNoLocalAds, "weights");
    std::vector<std::int32_t> priorities;
    for (const ServedAd& entry : *list) priorities.push_back(entry.Priority);
    const std::int32_t total = house::priorityTotal(priorities);
    // Only a foreign cache file can hold such weights.
    if (total < 0) co_return decided(ADTOSERVE, "", "weights", "weights out of range");
    const int roll = mainMonoThread.engine().random().range(0, total);
    co_return decided(ADTOSERVE, ChooseByWeight(*list, roll).value_or(""), "weights", "no fill");
}

// Returns the provider unchanged; the only effect is on the inspector log, when there is one. An
// empty provider is logged with noneReason, and a text containing "Error" is logged as its own
// reason.
std::string OrbelAdManager::decided(AdType type, std::string provider, const char* why,
                                    const std::string& noneReason) {
    const bool none = provider.empty() || provider.find("Error") != std::string::npos;
    if (server.inspectorLog) {
        server.inspectorLog->setDecision(type, none ? std::string() : provider, why,
                                  none ? (provider.empty() ? noneReason : provider) : std::string());
    }
    return provider;
}

int OrbelAdManager::ClearCacheFiles() {
    using Files = OrbelLocalFiles::LocalFiles;
    const std::filesystem::path folder = platform::persistentDataPath() / localFolder;
    int removed = 0;
    for (const std::string* file : {&Files::dbVersion, &Files::localData, &Files::localBannerAd,
                                    &Files::localIntersitialAd, &Files::localRewardAd, &Files::listOfInstalledApps,
                                    &Files::localBannerData, &Files::localInterstitialData}) {
        // With an error code, remove() does not throw, and a file that is not there gives false
        // without an error. Such a file is neither counted nor warned about, and a failed removal
        // does not stop the others.
        std::error_code error;
        if (std::filesystem::remove(folder / *file, error)) ++removed;
        if (error) platform::Log::warning("ads.manager", "OrbelAdManager: cannot remove " + (folder / *file).string() + ": " + error.message());
    }
    platform::Log::info("ads.manager", "OrbelAdManager: removed " + std::to_string(removed) + " cache files");
    return removed;
}

void OrbelAdManager::ForceNextShow(AdType type, AdSource source) {
    if (!validType(type)) return;
    // A second call before the next show replaces the first, and AdSource::none withdraws a
    // pending one.
    slotOf(type).forcedNext = source == AdSource::none ? std::string() : OrbelDatabaseIds::memberName(source);
}

std::string OrbelAdManager::randomNonHouse() {
    // Holds pointers into enabledAds_, which stay valid because nothing here changes that
    // container or suspends before the name is copied out.
    std::vector<const std::string*> candidates;
    for (const std::string& name : enabledAds_) {
        if (name != ProviderNames::OrbelAds) candidates.push_back(&name);
    }
    if (candidates.empty()) return kNoProvider;
    // The upper bound passed is the last index, not the count: three candidates give 0 to 2, and a
    // single one gives 0 to 0. The empty case has to return first, or the bound would be -1.
    const int last = static_cast<int>(candidates.size()) - 1;
    return *candidates[static_cast<std::size_t>(mainMonoThread.engine().random().range(0, last))];
}

// --- The chooser ---

engine::Task<void> OrbelAdManager::ChooseBannerAd() { return ChooseAd(AdType::Banner); }
engine::Task<void> OrbelAdManager::ChooseInterstitalAd() { return ChooseAd(AdType::Interstitial); }
engine::Task<void> OrbelAdManager::ChooseRewardAd() { return ChooseAd(AdType::Reward); }

engine::Task<void> OrbelAdManager::ChooseAd(AdType type) {
    AdSlot& slot = slotOf(type);
    // Remembered before the wait, to be compared with the slot's number afterwards. Say this
    // chooser holds 4: if the watch closes the request the number becomes 5, and a new ask makes
    // it 6, so the late answer for 4 is dropped.
    const std::uint64_t request = slot.request;
    // While this is set, ShowOn ignores further asks for the slot, and a hide or destroy can
    // cancel the choice by clearing it.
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
    // The module must be set up before route() is asked, since route() gives null for one that
    // does not exist yet.
    if (usable) InitilizeAdModule(answer);
    if (usable && route(answer) != nullptr) {
        // Must be set before ShowOn, which would otherwise see an idle slot and start another
        // request instead of showing this provider.
        slot.current = answer;
        ShowOn(slot);
        co_return;
    }
    if (!answer.empty() && answer.find("Error") != std::string::npos) platform::Log::warning("ads.manager", answer);
    // The serving decision already logged this provider as chosen; the entry is replaced because
    // no module can show it.
    if (usable && server.inspectorLog) server.inspectorLog->setDecision(type, "", "none", "module not built");
    if (server.inspectorLog) server.inspectorLog->setState(type, InspectedState::Idle);
    platform::Log::warning("ads", "OrbelAds: no " + OrbelDatabaseIds::memberName(type) + " served, provider " +
                                      (usable ? answer : std::string("none")) + ": " + unservedReason(answer, usable));
    ReportUnserved(type);
}

// Takes the type and number by value, so each watch stays tied to the request it was started for,
// even if the slot has moved on when the time is up.
engine::Task<void> OrbelAdManager::WatchShow(AdType type, std::uint64_t request) {
    co_await engine::waitRealSeconds(showLimitSeconds);
    AdSlot& slot = slotOf(type);
    // Nothing to do if the request was closed, replaced by a newer one, or has shown its ad;
    // AcceptShown sets that last flag.
    if (!slot.requestOpen || slot.request != request || slot.shown) co_return;
    const std::string kind = OrbelDatabaseIds::memberName(type);
    const std::string what = slot.current.empty() ? "no provider was chosen for the " + kind
                                                  : slot.current + " showed no " + kind;
    char limit[32];
    std::snprintf(limit, sizeof limit, "%g", showLimitSeconds);
    platform::Log::warning("ads.manager", "OrbelAdManager: " + what + " within " + limit + " s of the ask; closing it");
    // The request is over: a chooser still waiting for it is dropped, and the slot is free
    // for the next ask.
    ++slot.request;
    slot.selecting = false;
    // The hide call may itself lead to an accepted close, which clears requestOpen. Testing the
    // flag again afterwards keeps the request from being reported closed twice.
    if (iAdModule* module = route(slot.current)) (module->*slot.hide)();
    if (slot.requestOpen) ReportUnserved(type);
}

// Sends a close with no source and no further data, so that whoever asked for a full-screen ad is
// not left waiting. A banner has no such report, and the call does nothing for it.
void OrbelAdManager::ReportUnserved(AdType type) {
    if (type == AdType::Interstitial) adHandler.OnInterstitialClosed(AdSource::none, std::nullopt);
    if (type == AdType::Reward) adHandler.OnRewardClosed(AdSource::none, std::nullopt);
}

// --- Routing and the slot operations ---

iAdModule* OrbelAdManager::route(const std::string& provider) const {
    // The pointer is borrowed from the manager's own module. Null means either an unknown name or
    // a module that has not been built, and callers have to test for it.
    if (provider == ProviderNames::OrbelAds) return orbelAds.get();
    if (provider == ProviderNames::AdMob) return adMobAds.get();
    if (provider == ProviderNames::AppLovin) return appLovinAds.get();
    return nullptr;
}

// Acts on the slot's state: with a current provider it shows that one again without a new
// decision, while a choice is running it does nothing because the chooser will show the result,
// and when idle it opens a new request.
void OrbelAdManager::ShowOn(AdSlot& slot) {
    if (!slot.current.empty()) {
        if (iAdModule* module = route(slot.current)) ShowThrough(slot, *module);
        return;
    }
    if (slot.selecting) return;
    // Raised before the watch and the chooser start, so both carry the new number and any older
    // ones no longer match.
    ++slot.request;
    engine::Engine& engine = mainMonoThread.engine();
    if (slot.hide != nullptr) {
        // A full-screen show is bounded from the moment it is asked for, whatever set-up,
        // the serving decision and the provider then wait for.
        slot.requestOpen = true;
        slot.shown = false;
        engine.startRoutine(mainMonoThread, WatchShow(slot.type, slot.request));
    }
    if (server.inspectorLog) server.inspectorLog->setState(slot.type, InspectedState::Loading);
    engine.startRoutine(mainMonoThread, ChooseAd(slot.type));
}

void OrbelAdManager::ShowThrough(AdSlot& slot, iAdModule& module) {
    try {
        (module.*slot.show)();
    } catch (const InvalidOperationError& error) {
        // Only this exception type is handled; others pass to the caller. The message needs
        // slot.current, so the name is cleared after logging. Clearing it makes the next ask
        // decide afresh rather than repeat the refused provider.
        platform::Log::error("ads.manager", "OrbelAdManager: " + slot.current + " refused to show a " +
                             OrbelDatabaseIds::memberName(slot.type) + ": " + error.what());
        if (const std::string line = settingLineOf(error); !line.empty()) platform::Log::error("ads.manager", line);
        slot.current.clear();
        if (slot.requestOpen) ReportUnserved(slot.type);
    }
}

void OrbelAdManager::CloseSlot(AdSlot& slot) {
    slot.requestOpen = false;
    slot.current.clear();
    // Brings the banner back after a full-screen ad, but only if it already has a provider, so
    // closing an ad never starts a new banner decision.
    if (const AdSlot& banner = slotOf(AdType::Banner); !banner.current.empty()) ShowBanner();
}

void OrbelAdManager::ShowBanner() { ShowOn(slotOf(AdType::Banner)); }

void OrbelAdManager::HideBanner() {
    // The current provider is kept, so a later ShowBanner shows the same one again without asking
    // the server.
    if (iAdModule* module = route(slotOf(AdType::Banner).current)) module->HideBannerAd();
}

void OrbelAdManager::DestroyBanner() {
    AdSlot& slot = slotOf(AdType::Banner);
    if (iAdModule* module = route(slot.current)) {
        module->DestroyBannerAd();
    } else {
        // No module is showing, so at most a choice is running; clearing the flag makes its answer
        // unusable when it arrives.
        slot.selecting = false;
    }
    slot.current.clear();
}

void OrbelAdManager::ShowInterstitial() { ShowOn(slotOf(AdType::Interstitial)); }

void OrbelAdManager::HideInterstitial() {
    AdSlot& slot = slotOf(AdType::Interstitial);
    // Superseded: whatever the provider reports for this request from now on is not passed on.
    slot.requestOpen = false;
    // The module has to be hidden before the close below, which clears the name that route()
    // needs.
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
    // The same condition under which ShowOn starts a new request, so the line is logged once per
    // search and not on repeated asks.
    if (slot.current.empty() && !slot.selecting) platform::Log::info("ads.manager", "Looking for Reward");
    ShowOn(slot);
}

void OrbelAdManager::HideRewardVideo() {
    AdSlot& slot = slotOf(AdType::Reward);
    // Cleared before the module is called, so a close it reports during the hide is refused by
    // AcceptClosed.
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
    // Banners and unknown types are not gated and always pass. For the full-screen slots the first
    // close of a request gives true and shuts it; a second one gives false until ShowOn opens
    // another.
    if (!validType(type) || type == AdType::Banner) return true;
    AdSlot& slot = slotOf(type);
    if (!slot.requestOpen) {
        platform::Log::info("ads.manager", "OrbelAdManager: a close of a " + OrbelDatabaseIds::memberName(type) +
                            " that is already over was not passed on");
        return false;
    }
    slot.requestOpen = false;
    return true;
}

bool OrbelAdManager::AcceptShown(AdType type) {
    if (!validType(type) || type == AdType::Banner) return true;
    AdSlot& slot = slotOf(type);
    // Passes one show per open request. Setting the flag also disarms WatchShow, which then leaves
    // the running ad alone.
    if (!slot.requestOpen || slot.shown) return false;
    slot.shown = true;
    return true;
}

}  // namespace orbel
