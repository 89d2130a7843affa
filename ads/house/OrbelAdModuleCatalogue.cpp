// The two house-ad catalogues: download, merge by version, cache.
#include <algorithm>
#include <utility>

#include "ads/core/CoroutineWithData.h"
#include "ads/house/CatalogueBudget.h"
#include "ads/house/OrbelAdModule.h"
#include "platform/Log.h"

namespace {

// A linear search that returns the first match, or null when the id is not in the list. The result
// is another owner of the same record, so writing through it changes the entry in the list. A
// record with a null Ad_Id matches no id here, not even an empty one.
OrbelAdModule::AdRecord findRecord(const OrbelAdModule::AdList& list, const std::string& id) {
    for (const OrbelAdModule::AdRecord& record : list) {
        if (record->Ad_Id == id) return record;
    }
    return nullptr;
}

// The budget already taken by the entries that stay as they are: those the answer keeps, and
// those it lists at the version held.
house::CatalogueBudget budgetOfKept(house::CatalogueBudget budget, const OrbelAdModule::AdList& list,
                                    const house::CatalogueAnswer& answer) {
    // This runs before any download, so new pictures are admitted only against the room that is
    // really left. Example: the list holds A at version 1 and B at version 2, and the answer keeps
    // A but lists B at version 3. Only A is charged here; B is charged in ProcessLocalAds once its
    // new pictures are in.
    for (const OrbelAdModule::AdRecord& record : list) {
        const std::string id = record->Ad_Id.value_or("");
        const bool kept = std::find(answer.keptIds.begin(), answer.keptIds.end(), id) != answer.keptIds.end();
        const bool current = std::any_of(answer.entries.begin(), answer.entries.end(), [&](const auto& entry) {
            return entry.id == id && entry.version == record->Ad_Version;
        });
        if (kept || current) budget.keep(*record);
    }
    return budget;
}

// The cache file takes the records themselves, so they are lifted out of their shared pointers, in
// list order.
std::vector<OrbelLocalAd> toStored(const OrbelAdModule::AdList& list) {
    std::vector<OrbelLocalAd> stored;
    stored.reserve(list.size());
    for (const OrbelAdModule::AdRecord& record : list) stored.push_back(*record);
    return stored;
}

}  // namespace

engine::Task<void> OrbelAdModule::DownloadBannerAds() { return DownloadLocalAds(AdType::Banner); }

engine::Task<void> OrbelAdModule::DownloadInterstitialAds() { return DownloadLocalAds(AdType::Interstitial); }

engine::Task<void> OrbelAdModule::DownloadLocalAds(AdType type) {
    CoroutineWithData<std::string> answer(mainMonoThread, server.DownloadString(adsUri_, houseAdForm(type)));
    co_await answer.coroutine();
    // A download without a result becomes an empty text, which isFailedAnswer counts as no answer.
    // The list and its cache file then stay as they were.
    const std::string text = answer.result().value_or("");
    if (isFailedAnswer(text)) {
        platform::Log::warning("ads.house", "Download Local Banner Error\n" + text);
        co_return;
    }
    std::optional<house::CatalogueAnswer> ads = house::parseCatalogue(text, type);
    if (!ads) co_return;
    co_await ProcessLocalAds(type, std::move(*ads));
}

engine::Task<void> OrbelAdModule::ProcessLocalAds(AdType adType, house::CatalogueAnswer LoadedAd) {
    // The module's own list when it has one, so that every change is seen at once by a
    // choice made while images download; else a new list, stored when the pass ends.
    std::optional<AdList>& field = listOf(adType);
    AdList fresh;
    const bool hadList = field.has_value();
    // This reference is used across the co_awaits below, so the module's list must not be reset
    // while a pass is running.
    AdList& loadedAds = hadList ? *field : fresh;
    // Collects the ids that survive the pass: the kept ones now, the current and admitted ones in
    // the loop. Whatever is not in it at the end is erased from the list.
    std::vector<std::string> visibleAds = LoadedAd.keptIds;
    house::CatalogueBudget budget =
        budgetOfKept(house::CatalogueBudget(catalogueLimits, server.imageLimits.maxBodyBytes), loadedAds, LoadedAd);
    std::size_t leftOut = 0;
    bool changed = false;
    for (house::CatalogueEntry& ad : LoadedAd.entries) {
        const AdRecord record = findRecord(loadedAds, ad.id);
        // Any difference in version counts as a change, a lower number too. An entry at the
        // version held needs no download and is not charged again, since budgetOfKept already
        // counted it.
        if (record && record->Ad_Version == ad.version) {
            visibleAds.push_back(ad.id);
            continue;
        }
        // Refused before a byte is fetched, so the next pass refuses it the same way; an older
        // version held goes with it.
        if (!budget.admitsAnother()) {
            // The id is not added to visibleAds, so the erase below drops an older version still
            // in the list. That removal has to reach the cache file, hence the change is noted
            // when a record was held.
            ++leftOut;
            changed = changed || record != nullptr;
            continue;
        }
        visibleAds.push_back(ad.id);
        auto [still, sheet] = co_await downloadImages(ad.bannerLocation, ad.mobileLocation);
        if (!record) {
            loadedAds.push_back(std::make_shared<OrbelLocalAd>(ad.id, ad.link, ad.version, ad.priority, ad.width,
                                                               ad.height, ad.delay, std::move(still),
                                                               std::move(sheet), ad.wifi));
            budget.add(*loadedAds.back());
        } else {
            // The shared record is rewritten in place, so a chosen ad or a view that holds it gets
            // the new values too. No co_await stands between these assignments, so no other
            // routine of the host sees a half-updated record.
            record->Ad_Link = ad.link;
            record->Ad_Version = ad.version;
            record->Ad_Priority = ad.priority;
            record->Ad_Width = ad.width;
            record->Ad_Height = ad.height;
            record->Banner_Delay = ad.delay;
            record->Ad_Banner = std::move(still);
            record->Ad_Animated = std::move(sheet);
            record->WiFiAd = ad.wifi;
            budget.add(*record);
        }
        changed = true;
    }
    if (leftOut > 0) {
        platform::Log::warning("ads.house", "OrbelAdModule: " + std::to_string(leftOut) + " of the " +
                               std::to_string(LoadedAd.entries.size()) + " " +
                               (adType == AdType::Interstitial ? "interstitial" : "banner") +
                               " ads listed were left out: their pictures could pass what the cache file may hold (" +
                               std::to_string(catalogueLimits.maxPictureBytes) + " bytes of pictures, " +
                               std::to_string(catalogueLimits.maxEntries) + " entries)");
    }
    // Erasing gives up only the list's share of a record; a view or a chosen ad that still holds
    // it keeps it alive.
    std::erase_if(loadedAds, [&](const AdRecord& record) {
        return std::find(visibleAds.begin(), visibleAds.end(), record->Ad_Id.value_or("")) == visibleAds.end();
    });
    // The new list is stored even when it is empty, so from now on the type has a catalogue. This
    // must come before the save, which reads the list through field.
    if (!hadList) field = std::move(fresh);
    if (changed) saveCache(toStored(*field), cacheFileOf(adType));
}
