#pragma once
// One house ad with its image files, as cached in "localBannerAds.dat" and
// "localInterstitialAds.dat". Stored in this member order. The images are kept exactly as
// downloaded (PNG or JPEG bytes) and decoded only when a view shows them.
#include <cstdint>

#include "ads/vocabulary/Nullable.h"

struct OrbelLocalAd {
    NullableText Ad_Id;            // the key ("Ad_ID"); read-only
    NullableText Ad_Link;          // address opened on a click
    std::int32_t Ad_Version = 0;   // server version; the only trigger for a refresh
    std::int32_t Ad_Priority = 0;  // weight in the module's own choice
    std::int32_t Ad_Width = 0;     // pixels, of the ad and of each animation frame
    std::int32_t Ad_Height = 0;
    float Banner_Delay = 0.0f;     // seconds per animation frame
    NullableBytes Ad_Banner;       // still image; nothing after a failed download
    NullableBytes Ad_Animated;     // animation sheet (a grid of frames)
    NullableText WiFiAd;           // address for Wi-Fi connections; only its emptiness matters

    OrbelLocalAd() = default;
    OrbelLocalAd(NullableText ID, NullableText LINK, std::int32_t VER, std::int32_t PRI, std::int32_t WIDTH,
                 std::int32_t HEIGHT, float SPF, NullableBytes BANNER, NullableBytes AD, NullableText WIFI);

    friend bool operator==(const OrbelLocalAd&, const OrbelLocalAd&) = default;
};
