#pragma once
// The house module's two catalogues (banners, interstitials): the lists of cached house ads,
// each merged with the ad server's catalogue answer by version. A new or changed entry gets
// its images downloaded before it goes in; an entry the answer no longer lists goes out;
// what the cache file could not hold is refused before a byte is fetched (CatalogueBudget).
// The records are shared and never change once made: a view, a chosen ad, a picture decode
// and a cache file being written hold the same record as the list, on any thread. A new
// version of an entry is a new record in the old one's place (`replaced` hears of it).
//
// The lists are read and changed on the module's host thread only. A merge changes the
// list in place while images download, so a choice made meanwhile sees every change at once.
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ads/house/CatalogueBudget.h"
#include "ads/house/HouseAnswers.h"
#include "ads/vocabulary/DatabaseIds.h"
#include "ads/vocabulary/Nullable.h"
#include "ads/vocabulary/OrbelLocalAd.h"
#include "engine/time/Routine.h"

namespace orbel {

class HouseCatalogue {
public:
    using AdType = OrbelDatabaseIds::AdType;
    using AdRecord = std::shared_ptr<const OrbelLocalAd>;
    using AdList = std::vector<AdRecord>;
    // Downloads an entry's still image and animation sheet; nothing for a failed download.
    using ImageFetch =
        std::function<engine::Task<std::pair<NullableBytes, NullableBytes>>(std::string still, std::string sheet)>;

    // The type's list (interstitials for Interstitial, else banners).
    std::optional<AdList>& list(AdType type) { return type == AdType::Interstitial ? interstitials : banners; }
    const std::optional<AdList>& list(AdType type) const {
        return type == AdType::Interstitial ? interstitials : banners;
    }
    // The type's record of ID; null when it has none.
    AdRecord find(AdType type, const std::string& id) const;
    // Makes ADS, as read from the type's cache file, the type's list.
    void adopt(AdType type, std::vector<OrbelLocalAd> ads);
    // The type's list as its cache file stores it (the records, shared); empty while it has none.
    AdList stored(AdType type) const;

    // Merges ANSWER into the type's list (a new list when it has none yet, set when the pass
    // ends); true when the list changed and its cache file is to be written. IMAGE_CAP: the
    // most one picture's download through FETCH may bring.
    engine::Task<bool> merge(AdType type, house::CatalogueAnswer ANSWER, ImageFetch FETCH, std::size_t IMAGE_CAP);

    // What one catalogue may add to its cache file; entries past it are refused undownloaded.
    house::CatalogueLimits limits;
    // Called in a merge when a new version of an entry takes the place of the record held.
    std::function<void(const AdRecord& old, const AdRecord& fresh)> replaced;
    std::optional<AdList> banners;  // nothing until a cache file or an answer gives one
    std::optional<AdList> interstitials;

private:
    // The budget already taken by the entries of LIST that stay as they are.
    house::CatalogueBudget budgetOfKept(const AdList& list, const house::CatalogueAnswer& answer,
                                        std::size_t imageCap) const;
    void warnLeftOut(AdType type, std::size_t leftOut, std::size_t listed) const;
};

}  // namespace orbel
