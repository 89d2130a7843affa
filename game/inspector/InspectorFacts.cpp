/*
 * Takes a snapshot of the ad framework as one JSON tree, with a helper for each branch reading the
 * manager, its event log or a module. Whatever is absent becomes null rather than an empty string
 * or zero, so a reader can tell "nothing there" from "there but empty". The key names are shared
 * with inspectorLines(), which looks them up directly, so a key renamed here must be renamed there
 * as well.
 */
#include "game/inspector/InspectorFacts.h"

#include <cstddef>
#include <string>

#include "ads/facade/Inspection.h"
#include "ads/facade/OrbelAds.h"
#include "ads/facade/Providers.h"

namespace game {
namespace {

using orbel::OrbelDatabaseIds::AdType;

// Empty text turns into null, which lets the reader put its own word, such as "none", in its
// place.
nlohmann::json textOrNull(const std::string& text) { return text.empty() ? nlohmann::json() : nlohmann::json(text); }

// Bytes that are not there count as 0, so they can go straight into a sum.
std::size_t bytesOf(const orbel::NullableBytes& bytes) { return bytes ? bytes->size() : 0; }

nlohmann::json slotFacts(const orbel::AdInspectorLog& log, AdType type,
                         const std::string& serving) {
    const orbel::InspectedSlot& slot = log.slot(type);
    nlohmann::json events = nlohmann::json::array();
    // Index 0 is the newest event, and the order matters: the overlay shows only the first few
    // entries of this array.
    for (std::size_t i = 0; i < slot.held(); ++i) {
        const orbel::InspectedEvent& e = slot.newest(i);
        events.push_back({{"frame", e.frame}, {"time", e.time}, {"event", e.name}, {"source", e.source},
                          {"argument", textOrNull(e.argument)}});
    }
    return {{"serving", textOrNull(serving)},
            {"provider", textOrNull(slot.provider)},
            {"why", textOrNull(slot.why)},
            {"reason", textOrNull(slot.reason)},
            {"state", orbel::inspectedStateName(slot.state)},
            {"stateSeconds", log.now() - slot.stateSince},
            {"events", std::move(events)}};
}

// Every kind gets a key, with null for one not seen yet. The cast from the index needs the
// RequestKind values to run from 0 to kRequestKinds - 1 without gaps.
nlohmann::json requestFacts(const orbel::AdInspectorLog& log) {
    nlohmann::json out = nlohmann::json::object();
    for (std::size_t k = 0; k < orbel::kRequestKinds; ++k) {
        const auto kind = static_cast<orbel::RequestKind>(k);
        const orbel::InspectedRequest& r = log.request(kind);
        if (!r.seen) {
            out[orbel::requestKindName(kind)] = nullptr;
            continue;
        }
        out[orbel::requestKindName(kind)] = {{"address", r.address}, {"inFlight", r.inFlight}, {"status", r.status},
                                      {"bytes", r.bytes},     {"seconds", r.seconds},   {"error", textOrNull(r.error)}};
    }
    return out;
}

// No list gives null, while an empty list gives a count of 0. An ad's size is its banner plus its
// animated image: ads of 30000 + 0 and 10000 + 5000 bytes are listed as 30000 and 15000, with a
// total of 45000.
nlohmann::json adListFacts(const std::optional<orbel::OrbelAdModule::AdList>& list) {
    if (!list) return nullptr;
    nlohmann::json entries = nlohmann::json::array();
    std::size_t bytes = 0;
    for (const orbel::OrbelAdModule::AdRecord& ad : *list) {
        const std::size_t size = bytesOf(ad->Ad_Banner) + bytesOf(ad->Ad_Animated);
        bytes += size;
        entries.push_back({{"id", textOrNull(ad->Ad_Id.value_or(""))},
                           {"version", ad->Ad_Version},
                           {"weight", ad->Ad_Priority},
                           {"imageBytes", size}});
    }
    return {{"count", list->size()}, {"imageBytes", bytes}, {"entries", std::move(entries)}};
}

nlohmann::json houseFacts(const orbel::OrbelAdModule* house) {
    if (house == nullptr) return nullptr;
    nlohmann::json apps = nullptr;
    // Stays null until an app list exists; an existing list without apps gives an empty array
    // instead.
    if (house->localApps) {
        apps = nlohmann::json::array();
        for (const orbel::OrbelApps& app : *house->localApps) {
            apps.push_back({{"app", textOrNull(app.appId.value_or(""))},
                            {"iconVersion", app.iconVersion},
                            {"iconBytes", bytesOf(app.appIcon)},
                            {"installed", app.isInstalled}});
        }
    }
    nlohmann::json choice = nullptr;
    // The choice's fields are reported only once `made` is set, so default values do not pass for
    // a real roll.
    if (house->lastLocalChoice.made) {
        const orbel::OrbelAdModule::LocalChoice& c = house->lastLocalChoice;
        choice = {{"slot", orbel::OrbelDatabaseIds::memberName(c.type)},
                  {"ad", textOrNull(c.adId)},
                  {"weights", c.weights},
                  {"roll", c.roll}};
    }
    return {{"apps", std::move(apps)},
            {"banners", adListFacts(house->catalogue.banners)},
            {"interstitials", adListFacts(house->catalogue.interstitials)},
            {"lastLocalChoice", std::move(choice)}};
}

nlohmann::json networkFacts(const orbel::iAdModule* module) {
    // dynamic_cast passes a null pointer through, so no module, a module of another type and one
    // without a bridge all end in the same null.
    const auto* adMob = dynamic_cast<const orbel::AdMobAdModule*>(module);
    const orbel::AdMobBridge* bridge = adMob != nullptr ? adMob->bridgeModule() : nullptr;
    if (bridge == nullptr) return nullptr;
    // The request counts are read live from the bridge, but the limits are this module's own
    // constants and have to follow any change of the bridge's limits.
    return {{"interstitialRequests", bridge->interstitials.requests},
            {"interstitialLimit", kInterstitialRequestsPerMinute},
            {"rewardedRequests", bridge->rewards.requests},
            {"rewardedLimit", kRewardedRequestsPerMinute},
            {"loadsInFlight", bridge->loadsInFlight()},
            {"behaviourFile", textOrNull(bridge->behaviourFile)}};
}

}  // namespace

nlohmann::json inspectorFacts(const orbel::OrbelAds& facade) {
    const orbel::OrbelAdManager* manager = facade.ads.get();
    if (manager == nullptr) return nullptr;
    // Dereferenced without a test: a manager must already have its event log when the facts are
    // taken.
    const orbel::AdInspectorLog& log = *manager->adHandler.inspectorLog();
    return {{"ready", manager->adsReady},
            {"forced", manager->forceSource == orbel::OrbelDatabaseIds::AdSource::none
                           ? nlohmann::json()
                           : nlohmann::json(orbel::OrbelDatabaseIds::memberName(manager->forceSource))},
            {"banner", slotFacts(log, AdType::Banner, manager->currentShownBanner())},
            {"interstitial", slotFacts(log, AdType::Interstitial, manager->currentShownInterstitial())},
            {"rewarded", slotFacts(log, AdType::Reward, manager->currentShownReward())},
            {"requests", requestFacts(log)},
            {"house", houseFacts(dynamic_cast<const orbel::OrbelAdModule*>(manager->orbelAds.get()))},
            {"network", networkFacts(manager->adMobAds.get())}};
}

}  // namespace game
