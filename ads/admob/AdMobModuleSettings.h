#pragma once
// The network provider's settings asset ("OrbelAdSettings.AdMob"): unit ids per store, the
// enable flags the manager reads, and the device that Development stands for. Unit ids are
// opaque configuration values of the network account; an empty one is "not configured".
#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "ads/vocabulary/DatabaseIds.h"

namespace orbel {

struct AdMobModuleSettings {
    bool AndroidEnabled = true;
    std::string AndroidBanner;
    std::string AndroidInt;
    std::string AndroidReward;
    bool iOSEnabled = true;
    std::string iOSBanner;
    std::string iOSInt;
    std::string iOSReward;
    OrbelDatabaseIds::Device DevTarget = OrbelDatabaseIds::Device::Google;

    // Reads the asset's JSON object, keyed by field name; a missing field keeps its default,
    // DevTarget is a Device member name or its number. A field of the wrong type, or an asset
    // that is not an object, throws std::invalid_argument naming the field; unknown fields
    // are logged and ignored.
    static AdMobModuleSettings fromJson(const nlohmann::json& asset);
    // The asset, or nothing when the build has none of that name.
    static std::optional<AdMobModuleSettings> load();

    friend bool operator==(const AdMobModuleSettings&, const AdMobModuleSettings&) = default;
};

}  // namespace orbel
