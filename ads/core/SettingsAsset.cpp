/*
 * Loads the settings asset and refuses to pass it on when it is missing or when a store device's
 * app id is empty. Loading and checking are separate steps joined by an optional, so the caller
 * names itself and the device only for the check. An error carries a fixed message plus a
 * settingLine that points to the real file.
 */
#include "ads/core/SettingsAsset.h"

#include "ads/core/InvalidOperationError.h"
#include "ads/vocabulary/AdSetting.h"
#include "engine/storage/Settings.h"

namespace orbel {

std::optional<OrbelModuleSettings> loadOrbelModuleSettings() { return OrbelModuleSettings::load(); }

std::string settingLine(const std::string& what, const std::string& assetFile) {
    const std::string name = OrbelDatabaseIds::AdSetting::assetName(assetFile);
    const std::string path = engine::Settings::pathOf(name).string();
    // An empty what means the asset as a whole; "AndroidAppId" would instead give "Here that is
    // AndroidAppId in " and the path.
    if (what.empty()) return "Here the settings asset \"" + name + "\" is the file " + path;
    return "Here that is " + what + " in " + path;
}

OrbelModuleSettings checkOrbelModuleSettings(const std::string& owner, std::optional<OrbelModuleSettings> settings,
                                             OrbelDatabaseIds::Device device) {
    using OrbelDatabaseIds::AdSetting;
    if (!settings) {
        throw InvalidOperationError(owner +
                                        " ERROR 00: Orbel Ads has not been implemented\nPlease Configure \"Orbel Ads\" "
                                        "-> \"Orbel Ads Settings\" to implement",
                                    settingLine("", AdSetting::OrbelAds));
    }
    // Must follow the test above, because the next line dereferences settings. A device without a
    // store entry gives null and passes with no app id check.
    const auto* store = OrbelModuleSettings::storeDevice(device);
    if (store != nullptr && ((*settings).*(store->appId)).empty()) {
        throw InvalidOperationError(owner + " ERROR 01: Orbel Ads has not been correctly implemented for " +
                                        OrbelDatabaseIds::memberName(device) + "\nPlease Add the " + store->appIdName +
                                        " in \"Orbel Ads\" -> \"Orbel Ads Settings\"",
                                    settingLine(store->appIdName, AdSetting::OrbelAds));
    }
    return *settings;
}

}  // namespace orbel
