/*
 * Moves the provider name in and keeps the weight unchecked.
 */
#include "ads/vocabulary/ServedAd.h"

#include <utility>

namespace orbel {

ServedAd::ServedAd(NullableText AD, std::int32_t PRIOTITY) : adType(std::move(AD)), Priority(PRIOTITY) {}

}  // namespace orbel
