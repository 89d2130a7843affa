#include "ads/core/SettingsAsset.h"

#include "ads/vocabulary/AdSetting.h"
#include "engine/Settings.h"

std::optional<OrbelModuleSettings> loadOrbelModuleSettings() {
    using OrbelDatabaseIds::AdSetting;
    std::optional<nlohmann::json> asset = engine::Settings::load(AdSetting::assetName(AdSetting::OrbelAds));
    if (!asset) return std::nullopt;
    return OrbelModuleSettings::fromJson(*asset);
}
