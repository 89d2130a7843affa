#pragma once
// What one house-ad catalogue may cost: its list is kept in one cache file, so no more entries
// than a cached list may hold, and no more picture bytes than the file may, are ever
// downloaded. A new entry is admitted before its pictures are fetched only when both could
// arrive at the download cap and still fit; what a hostile catalogue lists beyond that is
// refused without a byte downloaded, at every start alike.
#include <cstddef>

#include "ads/storage/nrbf/CacheSchema.h"
#include "ads/vocabulary/OrbelLocalAd.h"
#include "platform/http/HttpLimits.h"

namespace orbel {

namespace house {

// Room left in the cache file for everything but the pictures: the texts of the entries
// (each answer is at most 1 MiB) and the records around them.
inline constexpr std::size_t kCatalogueFieldRoom = std::size_t{16} << 20;

struct CatalogueLimits {
    std::size_t maxEntries = nrbf::kMaxListLength;
    std::size_t maxPictureBytes = nrbf::kMaxPayloadBytes - kCatalogueFieldRoom;
};
static_assert(CatalogueLimits{}.maxPictureBytes >= 2 * platform::kImageLimits.maxBodyBytes);

class CatalogueBudget {
public:
    // `imageCap`: the most one picture's download may bring (the body cap of image requests).
    CatalogueBudget(CatalogueLimits limits, std::size_t imageCap) : limits_(limits), entryWorstCase_(2 * imageCap) {}

    // An entry that stays in the list as it is.
    void keep(const OrbelLocalAd& ad);
    // Whether one more entry may be downloaded.
    bool admitsAnother() const;
    // The entry downloaded after admitsAnother().
    void add(const OrbelLocalAd& ad);

    std::size_t entries() const { return entries_; }
    std::size_t pictureBytes() const { return pictureBytes_; }

private:
    CatalogueLimits limits_;
    std::size_t entryWorstCase_;
    std::size_t entries_ = 0;
    std::size_t pictureBytes_ = 0;
};

}  // namespace house

}  // namespace orbel
