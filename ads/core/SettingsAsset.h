#pragma once
// Loads the framework's settings asset "OrbelAdSettings" by name.
#include <optional>

#include "ads/vocabulary/OrbelModuleSettings.h"

// The asset, or nothing when the build has no asset of that name (or it is not valid
// JSON, which is logged). A field of the wrong type throws std::invalid_argument naming it.
std::optional<OrbelModuleSettings> loadOrbelModuleSettings();
