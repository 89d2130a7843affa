#include "ads/core/SettingsAsset.h"

#include "ads/core/InvalidOperationError.h"

std::optional<OrbelModuleSettings> loadOrbelModuleSettings() { return OrbelModuleSettings::load(); }

OrbelModuleSettings checkOrbelModuleSettings(const std::string& owner, std::optional<OrbelModuleSettings> settings,
                                             OrbelDatabaseIds::Device device) {
    if (!settings) {
        throw InvalidOperationError(owner +
                                    " ERROR 00: Orbel Ads has not been implemented\nPlease Configure \"Orbel Ads\" "
                                    "-> \"Orbel Ads Settings\" to implement");
    }
    const auto* store = OrbelModuleSettings::storeDevice(device);
    if (store != nullptr && ((*settings).*(store->appId)).empty()) {
        throw InvalidOperationError(owner + " ERROR 01: Orbel Ads has not been correctly implemented for " +
                                    OrbelDatabaseIds::memberName(device) + "\nPlease Add the " + store->appIdName +
                                    " in \"Orbel Ads\" -> \"Orbel Ads Settings\"");
    }
    return *settings;
}
