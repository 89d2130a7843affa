#pragma once
// Where the application keeps its files. Set once by the app at start-up (from --data-dir
// or the platform default); everything below apps/ asks here instead of reading the
// environment.
#include <filesystem>

namespace platform {

// The per-application folder that survives restarts (preferences, ad cache, analytics).
const std::filesystem::path& persistentDataPath();
void setPersistentDataPath(const std::filesystem::path& path);

// Root of the read-only data files shipped with the game (sprites, settings, sounds).
const std::filesystem::path& assetPath();
void setAssetPath(const std::filesystem::path& path);

// $XDG_DATA_HOME/skitterax, or ~/.local/share/skitterax. Only apps/ call this.
std::filesystem::path defaultPersistentDataPath();

}  // namespace platform
