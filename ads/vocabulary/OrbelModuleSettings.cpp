/*
 * Loads the framework's settings from their JSON asset and maps store devices to their fields.
 * load fetches the asset and hands it to fromJson, which fills a default-constructed object
 * through the kFields table and then checks the provider names. A setting missing from that table
 * is not read and its name in the asset is logged as unknown, so a new member needs an entry there
 * too.
 */
#include "ads/vocabulary/OrbelModuleSettings.h"

#include <stdexcept>

#include "ads/vocabulary/AdSetting.h"
#include "ads/vocabulary/ProviderNames.h"
#include "ads/vocabulary/SettingsFields.h"
#include "engine/storage/Settings.h"

namespace orbel {

namespace {

// Prefixes error and warning texts so they tell which settings are at fault.
constexpr const char* kOwner = "OrbelModuleSettings";

// Every field of the asset, in declaration order.
const settingsfields::Field<OrbelModuleSettings> kFields[] = {
    {"DevTarget", &OrbelModuleSettings::DevTarget},
    {"AndroidEnabled", &OrbelModuleSettings::AndroidEnabled},
    {"AndroidAppId", &OrbelModuleSettings::AndroidAppId},
    {"AmazonEnabled", &OrbelModuleSettings::AmazonEnabled},
    {"AmazonAppId", &OrbelModuleSettings::AmazonAppId},
    {"iOSEnabled", &OrbelModuleSettings::iOSEnabled},
    {"iOSAppId", &OrbelModuleSettings::iOSAppId},
    {"NetworkDecisionEnabled", &OrbelModuleSettings::NetworkDecisionEnabled},
    {"TargetServer", &OrbelModuleSettings::TargetServer},
    {"DevServer", &OrbelModuleSettings::DevServer},
    {"GetAdsUri", &OrbelModuleSettings::GetAdsUri},
    {"GetLocalAdsUri", &OrbelModuleSettings::GetLocalAdsUri},
    {"ServeAdsUri", &OrbelModuleSettings::ServeAdsUri},
    {"ServeLocalAdsUri", &OrbelModuleSettings::ServeLocalAdsUri},
    {"AppListUri", &OrbelModuleSettings::AppListUri},
    {"ConnectivityProbes", &OrbelModuleSettings::ConnectivityProbes},
    {"DisabledModules", &OrbelModuleSettings::DisabledModules},
};

// Exact comparison: "admob" or "" throws, while an empty list passes and disables nothing.
void checkProviderNames(const std::vector<std::string>& names, const char* field) {
    using OrbelDatabaseIds::ProviderNames;
    for (const std::string& name : names) {
        if (name != ProviderNames::OrbelAds && name != ProviderNames::AdMob && name != ProviderNames::AppLovin) {
            throw std::invalid_argument(std::string(kOwner) + ": field \"" + field + "\" holds \"" + name +
                                        "\", which is not a provider name (OrbelAds, AdMob, AppLovin)");
        }
    }
}

}  // namespace

// The names are checked after reading, so the default list is checked too when the asset omits the
// field. An exception leaves no half-read settings with the caller.
OrbelModuleSettings OrbelModuleSettings::fromJson(const nlohmann::json& asset) {
    OrbelModuleSettings settings = settingsfields::readFields(asset, kOwner, kFields);
    checkProviderNames(settings.DisabledModules, "DisabledModules");
    return settings;
}

std::optional<OrbelModuleSettings> OrbelModuleSettings::load() {
    const std::optional<nlohmann::json> asset =
        engine::Settings::load(OrbelDatabaseIds::AdSetting::assetName(OrbelDatabaseIds::AdSetting::OrbelAds));
    // Nothing means the asset is absent; a broken one throws instead, so callers can tell the two
    // apart.
    if (!asset) return std::nullopt;
    return fromJson(*asset);
}

// The result holds member pointers, not values: apply them to a settings object, as in
// settings.*(entry->appId).
const OrbelModuleSettings::StoreDevice* OrbelModuleSettings::storeDevice(OrbelDatabaseIds::Device device) {
    using OrbelDatabaseIds::Device;
    // Static, so the returned pointer stays valid after the call.
    static const StoreDevice stores[] = {
        {Device::Google, &OrbelModuleSettings::AndroidAppId, "AndroidAppId", &OrbelModuleSettings::AndroidEnabled},
        {Device::Apple, &OrbelModuleSettings::iOSAppId, "iOSAppId", &OrbelModuleSettings::iOSEnabled},
        {Device::Amazon, &OrbelModuleSettings::AmazonAppId, "AmazonAppId", &OrbelModuleSettings::AmazonEnabled},
    };
    for (const StoreDevice& entry : stores) {
        if (entry.device == device) return &entry;
    }
    // Development ends here, having no app id of its own; it has to be resolved to a store device
    // before asking.
    return nullptr;
}

}  // namespace orbel
