/*
 * Produces the house ad record that a view is built from, out of one of two sources. One function
 * loads a server catalogue and assembles the record from an entry and its images; the other copies
 * a record out of a decoded cache file. Both accept the first candidate when no id is given and
 * throw when none matches.
 */
#include "apps/orbel-adview/AdViewSource.h"

#include <stdexcept>
#include <variant>
#include <vector>

#include "ads/facade/CacheFiles.h"
#include "apps/orbel-ad-server/AdCatalog.h"

namespace adview {

std::shared_ptr<orbel::OrbelLocalAd> adFromCatalogue(const std::filesystem::path& folder, ViewKind kind,
                                              const std::string& AD_ID) {
    const adserver::AdCatalog catalogue = adserver::AdCatalog::load(folder);  // throws CatalogError
    const auto type = kind == ViewKind::Banner ? adserver::AdType::Banner : adserver::AdType::Interstitial;
    for (const adserver::HouseAd& ad : catalogue.houseAds(type)) {
        if (!AD_ID.empty() && ad.id != AD_ID) continue;
        // An image name the catalogue does not hold becomes nullopt instead of an error, so the ad
        // is still built, without those bytes.
        auto bytes = [&](const std::string& name) -> orbel::NullableBytes {
            const adserver::CatalogImage* image = catalogue.image(name);
            if (image == nullptr) return std::nullopt;
            return image->bytes;
        };
        return std::make_shared<orbel::OrbelLocalAd>(ad.id, catalogue.linkFor(ad, "Google"), ad.version, ad.priority,
                                              ad.width, ad.height, ad.delay.stored(), bytes(ad.image), bytes(ad.sheet),
                                              ad.wifi);
    }
    throw std::runtime_error(folder.string() + ": no " + (kind == ViewKind::Banner ? "banner" : "interstitial") +
                             (AD_ID.empty() ? "" : " with id " + AD_ID));
}

std::shared_ptr<orbel::OrbelLocalAd> adFromRecordFile(const std::filesystem::path& file, const std::string& AD_ID) {
    std::optional<orbel::CacheObject> loaded = orbel::FileManager::LoadObjectAt(file);  // logs why it cannot
    // The pointer is null both when loading failed and when the file holds another kind of cache
    // object, so one check covers the two cases.
    const auto* ads = loaded ? std::get_if<std::vector<orbel::OrbelLocalAd>>(&*loaded) : nullptr;
    if (ads == nullptr) throw std::runtime_error(file.string() + ": not a cache file of house ads");
    for (const orbel::OrbelLocalAd& ad : *ads) {
        if (AD_ID.empty() || ad.Ad_Id == AD_ID) return std::make_shared<orbel::OrbelLocalAd>(ad);
    }
    throw std::runtime_error(file.string() + ": no house ad" + (AD_ID.empty() ? "" : " with id " + AD_ID));
}

}  // namespace adview
