#pragma once
// One entry of a provider choice list: which provider may serve an ad type, and its weight.
// Stored in the cache files in this member order.
#include <cstdint>

#include "ads/vocabulary/Nullable.h"

namespace orbel {

struct ServedAd {
    // The provider name, e.g. "AdMob" (despite the name, not an AdType). Set at
    // construction; treat as read-only.
    NullableText adType;
    // Weight in the random choice between entries; lists built from server answers hold
    // only entries of 1 or more.
    std::int32_t Priority = 0;

    ServedAd() = default;
    ServedAd(NullableText AD, std::int32_t PRIOTITY);

    friend bool operator==(const ServedAd&, const ServedAd&) = default;
};

}  // namespace orbel
