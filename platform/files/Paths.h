#pragma once
// Where the application keeps its files. Set once by the app at start-up (from --data-dir
// or the platform default); everything below apps/ asks here instead of reading the
// environment.
#include <filesystem>

namespace platform {

// The per-application folder that survives restarts (preferences, ad cache, analytics).
const std::filesystem::path& persistentDataPath();
void setPersistentDataPath(const std::filesystem::path& path);

// Root of the read-only data files shipped with the game (sprites, settings, sounds):
// defaultAssetPath() until an app sets another (its --assets flag).
const std::filesystem::path& assetPath();
void setAssetPath(const std::filesystem::path& path);

// $XDG_DATA_HOME/skitterax, or ~/.local/share/skitterax. Only apps/ call this.
std::filesystem::path defaultPersistentDataPath();

// Where the assets are found when no flag names them: $SKX_ASSETS when set; else beside the
// program as installed (<prefix>/share/skitterax/assets for <prefix>/bin/PROGRAM); else,
// for a program of the build tree, the checkout's assets folder.
std::filesystem::path defaultAssetPath();
// Folder of the running program; empty when the system does not say.
std::filesystem::path executableFolder();

}  // namespace platform
