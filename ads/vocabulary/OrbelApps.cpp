/*
 * Builds an app record by moving its arguments in; isInstalled starts out false.
 */
#include "ads/vocabulary/OrbelApps.h"

#include <utility>

namespace orbel {

OrbelApps::OrbelApps(NullableText AD_ID, NullableText APP_ID, std::int32_t ICON_VER, NullableBytes ICON)
    : adId(std::move(AD_ID)), appId(std::move(APP_ID)), iconVersion(ICON_VER), appIcon(std::move(ICON)) {}

}  // namespace orbel
