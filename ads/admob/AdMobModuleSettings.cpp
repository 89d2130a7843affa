/*
 * Reads the AdMob settings asset into a typed struct. load() finds the asset by name and
 * fromJson() runs the table over it, each row pairing a JSON key with the member it fills. A new
 * setting needs both a member and a row here.
 */
#include "ads/admob/AdMobModuleSettings.h"

#include "ads/vocabulary/AdSetting.h"
#include "ads/vocabulary/SettingsFields.h"
#include "engine/storage/Settings.h"

namespace orbel {

namespace {

// Every field of the asset, in declaration order.
const settingsfields::Field<AdMobModuleSettings> kFields[] = {
    {"AndroidEnabled", &AdMobModuleSettings::AndroidEnabled},
    {"AndroidBanner", &AdMobModuleSettings::AndroidBanner},
    {"AndroidInt", &AdMobModuleSettings::AndroidInt},
    {"AndroidReward", &AdMobModuleSettings::AndroidReward},
    {"iOSEnabled", &AdMobModuleSettings::iOSEnabled},
    {"iOSBanner", &AdMobModuleSettings::iOSBanner},
    {"iOSInt", &AdMobModuleSettings::iOSInt},
    {"iOSReward", &AdMobModuleSettings::iOSReward},
    {"DevTarget", &AdMobModuleSettings::DevTarget},
};

}  // namespace

AdMobModuleSettings AdMobModuleSettings::fromJson(const nlohmann::json& asset) {
    return settingsfields::readFields(asset, "AdMobModuleSettings", kFields);
}

std::optional<AdMobModuleSettings> AdMobModuleSettings::load() {
    using OrbelDatabaseIds::AdSetting;
    const std::optional<nlohmann::json> asset = engine::Settings::load(AdSetting::assetName(AdSetting::AdMob));
    // Nothing rather than a default struct, because both enable flags default to true and would
    // make a missing asset look like an enabled network.
    if (!asset) return std::nullopt;
    return fromJson(*asset);
}

}  // namespace orbel
