#pragma once
// Loads the framework's settings asset "OrbelAdSettings" by name.
#include <optional>
#include <string>

#include "ads/vocabulary/OrbelModuleSettings.h"

namespace orbel {

// The asset, or nothing when the build has no asset of that name (or it is not valid
// JSON, which is logged). A field of the wrong type throws std::invalid_argument naming it.
std::optional<OrbelModuleSettings> loadOrbelModuleSettings();

// `settings`, checked for what a framework class needs before it can be made: the asset
// exists (else InvalidOperationError "<owner> ERROR 00: ...") and, for a store device, its
// app id is set (else "<owner> ERROR 01: ..." naming the device and the field). Each error
// carries the line naming the asset's file (and the field) as they are here.
OrbelModuleSettings checkOrbelModuleSettings(const std::string& owner, std::optional<OrbelModuleSettings> settings,
                                             OrbelDatabaseIds::Device device);

// The line that follows a message naming a setting by a menu this build does not have:
// where it is here. `what` names the field(s) ("AndroidAppId"), or is "" for the asset as a whole;
// `assetFile` is one of AdSetting's file names.
std::string settingLine(const std::string& what, const std::string& assetFile);

}  // namespace orbel
