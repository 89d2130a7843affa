#pragma once
// One of the four root kinds a cache file holds: a text ("installedApps.dat"), or a list of
// ServedAd (choice lists), OrbelApps (the app list) or OrbelLocalAd (house-ad catalogues).
#include <string>
#include <variant>
#include <vector>

#include "ads/vocabulary/OrbelApps.h"
#include "ads/vocabulary/OrbelLocalAd.h"
#include "ads/vocabulary/ServedAd.h"

namespace orbel {

using CacheObject =
    std::variant<std::string, std::vector<ServedAd>, std::vector<OrbelApps>, std::vector<OrbelLocalAd>>;

}  // namespace orbel
