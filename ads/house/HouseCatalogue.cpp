/*
 * Brings a type's list in line with a server answer while other code may be reading it. adopt()
 * fills the list from the cache file; merge() then walks the answer, leaves records at the listed
 * version alone, fetches and inserts the entries the budget admits, and erases what is no longer
 * listed at the end. Records are swapped, not edited, so whoever holds an old one is unaffected.
 * merge() suspends at each fetch, so positions in the list must not be carried across it.
 */
#include "ads/house/HouseCatalogue.h"

#include <algorithm>

#include "platform/Log.h"

namespace orbel {

namespace {

HouseCatalogue::AdRecord findIn(const HouseCatalogue::AdList& list, const std::string& id) {
    for (const HouseCatalogue::AdRecord& record : list) {
        if (record->Ad_Id == id) return record;
    }
    return nullptr;
}

bool listed(const std::vector<std::string>& ids, const std::string& id) {
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

}  // namespace

HouseCatalogue::AdRecord HouseCatalogue::find(AdType type, const std::string& id) const {
    const std::optional<AdList>& ads = list(type);
    return ads ? findIn(*ads, id) : nullptr;
}

// Replaces the list outright, without calling `replaced`. Empty ADS still give the type a list, so
// a later merge works in place.
void HouseCatalogue::adopt(AdType type, std::vector<OrbelLocalAd> ads) {
    AdList records;
    records.reserve(ads.size());
    for (OrbelLocalAd& ad : ads) records.push_back(std::make_shared<OrbelLocalAd>(std::move(ad)));
    list(type) = std::move(records);
}

HouseCatalogue::AdList HouseCatalogue::stored(AdType type) const {
    const std::optional<AdList>& records = list(type);
    return records ? *records : AdList{};
}

// Those the answer keeps, and those it lists at the version held.
house::CatalogueBudget HouseCatalogue::budgetOfKept(const AdList& ads, const house::CatalogueAnswer& answer,
                                                    std::size_t imageCap) const {
    house::CatalogueBudget budget(limits, imageCap);
    for (const AdRecord& record : ads) {
        const std::string id = record->Ad_Id.value_or("");
        // An older version held is not charged, since it will be replaced or dropped: with version
        // 3 held and 4 listed, only the new pictures take room.
        const bool current = std::any_of(answer.entries.begin(), answer.entries.end(), [&](const auto& entry) {
            return entry.id == id && entry.version == record->Ad_Version;
        });
        if (listed(answer.keptIds, id) || current) budget.keep(*record);
    }
    return budget;
}

// The parameters are values because the coroutine frame must keep them alive across the fetches;
// references to a caller's temporaries would dangle.
engine::Task<bool> HouseCatalogue::merge(AdType type, house::CatalogueAnswer ANSWER, ImageFetch FETCH,
                                         std::size_t IMAGE_CAP) {
    // The own list when there is one, so that every change is seen at once by a choice made
    // while images download; else a new list, set when the pass ends.
    std::optional<AdList>& field = list(type);
    AdList fresh;
    const bool hadList = field.has_value();
    AdList& ads = hadList ? *field : fresh;
    std::vector<std::string> visibleAds = ANSWER.keptIds;
    house::CatalogueBudget budget = budgetOfKept(ads, ANSWER, IMAGE_CAP);
    std::size_t leftOut = 0;
    bool changed = false;
    for (house::CatalogueEntry& ad : ANSWER.entries) {
        AdRecord record = findIn(ads, ad.id);
        // Equality, not order: a listed version 2 replaces a held 3, and other fields that differ
        // at the same version are ignored.
        if (record && record->Ad_Version == ad.version) {
            visibleAds.push_back(ad.id);
            continue;
        }
        // Refused before a byte is fetched, so the next pass refuses it the same way; an older
        // version held goes with it.
        if (!budget.admitsAnother()) {
            ++leftOut;
            // The refused id is not in visibleAds, so an older record held under it is erased
            // below and the list does change.
            changed = changed || record != nullptr;
            continue;
        }
        visibleAds.push_back(ad.id);
        auto [still, sheet] = co_await FETCH(ad.bannerLocation, ad.mobileLocation);
        auto made = std::make_shared<const OrbelLocalAd>(ad.id, ad.link, ad.version, ad.priority, ad.width,
                                                         ad.height, ad.delay.stored(), std::move(still),
                                                         std::move(sheet), ad.wifi);
        // Admission assumed two pictures at the cap; only the bytes that arrived are charged,
        // which leaves the rest to later entries.
        budget.add(*made);
        if (!record) {
            ads.push_back(std::move(made));
        } else {
            // Looked up again: the list may have changed while the images downloaded.
            if (auto held = std::find(ads.begin(), ads.end(), record); held != ads.end()) *held = made;
            if (replaced) replaced(record, made);
        }
        changed = true;
    }
    if (leftOut > 0) warnLeftOut(type, leftOut, ANSWER.entries.size());
    // A record without an id counts as "", which parseCatalogue never lists, so it goes out.
    std::erase_if(ads, [&](const AdRecord& record) { return !listed(visibleAds, record->Ad_Id.value_or("")); });
    // A first list appears only here, complete; until then find() cannot see this pass's records.
    if (!hadList) field = std::move(fresh);
    co_return changed;
}

void HouseCatalogue::warnLeftOut(AdType type, std::size_t leftOut, std::size_t listed) const {
    platform::Log::warning("ads.house", "OrbelAdModule: " + std::to_string(leftOut) + " of the " +
                           std::to_string(listed) + " " + (type == AdType::Interstitial ? "interstitial" : "banner") +
                           " ads listed were left out: their pictures could pass what the cache file may hold (" +
                           std::to_string(limits.maxPictureBytes) + " bytes of pictures, " +
                           std::to_string(limits.maxEntries) + " entries)");
}

}  // namespace orbel
