#pragma once
// One app of the maker's list, as cached in "localApps.dat". Stored in this member order.
#include <cstdint>

#include "ads/vocabulary/Nullable.h"

namespace orbel {

struct OrbelApps {
    NullableText adId;          // id in the ad system ("App_Ad_Id"); the key; read-only
    NullableText appId;         // package id on the device ("App_Id"); read-only
    std::int32_t iconVersion = 0;  // version of the icon last downloaded
    NullableBytes appIcon;      // icon file as downloaded; nothing after a failed download
    bool isInstalled = false;   // result of the last installed-app check

    OrbelApps() = default;
    OrbelApps(NullableText AD_ID, NullableText APP_ID, std::int32_t ICON_VER, NullableBytes ICON);

    friend bool operator==(const OrbelApps&, const OrbelApps&) = default;
};

}  // namespace orbel
