/*
 * Tallies entries and real picture sizes, and weighs each newcomer at the most its pictures could
 * bring.
 */
#include "ads/house/CatalogueBudget.h"

namespace orbel {

namespace house {
namespace {

std::size_t pictureBytesOf(const OrbelLocalAd& ad) {
    return (ad.Ad_Banner ? ad.Ad_Banner->size() : 0) + (ad.Ad_Animated ? ad.Ad_Animated->size() : 0);
}

}  // namespace

void CatalogueBudget::keep(const OrbelLocalAd& ad) {
    ++entries_;
    pictureBytes_ += pictureBytesOf(ad);
}

bool CatalogueBudget::admitsAnother() const {
    // With a 100-byte limit and a 20-byte image cap, 60 bytes held still admit another entry (60 +
    // 40), 61 do not.
    return entries_ < limits_.maxEntries && pictureBytes_ + entryWorstCase_ <= limits_.maxPictureBytes;
}

void CatalogueBudget::add(const OrbelLocalAd& ad) { keep(ad); }

}  // namespace house

}  // namespace orbel
