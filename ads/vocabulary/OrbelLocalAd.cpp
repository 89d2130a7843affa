#include "ads/vocabulary/OrbelLocalAd.h"

#include <utility>

OrbelLocalAd::OrbelLocalAd(NullableText ID, NullableText LINK, std::int32_t VER, std::int32_t PRI,
                           std::int32_t WIDTH, std::int32_t HEIGHT, float SPF, NullableBytes BANNER,
                           NullableBytes AD, NullableText WIFI)
    : Ad_Id(std::move(ID)),
      Ad_Link(std::move(LINK)),
      Ad_Version(VER),
      Ad_Priority(PRI),
      Ad_Width(WIDTH),
      Ad_Height(HEIGHT),
      Banner_Delay(SPF),
      Ad_Banner(std::move(BANNER)),
      Ad_Animated(std::move(AD)),
      WiFiAd(std::move(WIFI)) {}
