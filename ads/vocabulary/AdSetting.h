#pragma once
// File names of the settings assets. An asset is loaded by its name without the extension
// (assetName): "OrbelAdSettings", "OrbelAdSettings.AdMob".
#include <string>

namespace orbel {

namespace OrbelDatabaseIds {

struct AdSetting {
    // The framework's settings (OrbelModuleSettings).
    static inline const std::string OrbelAds = "OrbelAdSettings.asset";
    // The AdMob module's settings.
    static inline const std::string AdMob = "OrbelAdSettings.AdMob.asset";
    // Reserved for the AppLovin provider; nothing loads it.
    static inline const std::string AppLovin = "OrbelAdSettings.AppLovin.asset";

    // The name an asset file is loaded by: the file name without its last extension.
    static std::string assetName(const std::string& assetFile) {
        const auto dot = assetFile.rfind('.');
        return dot == std::string::npos ? assetFile : assetFile.substr(0, dot);
    }
};

}  // namespace OrbelDatabaseIds

}  // namespace orbel
