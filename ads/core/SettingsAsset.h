#pragma once
// Loads the framework's settings asset "OrbelAdSettings" by name.
#include <optional>
#include <string>

#include "ads/vocabulary/OrbelModuleSettings.h"

// The asset, or nothing when the build has no asset of that name (or it is not valid
// JSON, which is logged). A field of the wrong type throws std::invalid_argument naming it.
std::optional<OrbelModuleSettings> loadOrbelModuleSettings();

// `settings`, checked for what a framework class needs before it can be made: the asset
// exists (else InvalidOperationError "<owner> ERROR 00: ...") and, for a store device, its
// app id is set (else "<owner> ERROR 01: ..." naming the device and the field).
OrbelModuleSettings checkOrbelModuleSettings(const std::string& owner, std::optional<OrbelModuleSettings> settings,
                                             OrbelDatabaseIds::Device device);
