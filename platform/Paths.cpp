/*
 * Holds two process-wide folders, each starting at a default and replaced by its setter, which
 * also changes what references handed out earlier show; there is no lock, so set them before other
 * threads read them.
 */
#include "platform/Paths.h"

#include <cstdlib>

namespace platform {
namespace {

std::filesystem::path& dataPath() {
    // The working directory is taken at the first call, and later changes of it have no effect
    // here.
    static std::filesystem::path path = std::filesystem::current_path() / "skitterax-data";
    return path;
}

std::filesystem::path& assetsPath() {
    static std::filesystem::path path = SKX_SOURCE_ASSETS;
    return path;
}

}  // namespace

const std::filesystem::path& persistentDataPath() { return dataPath(); }
void setPersistentDataPath(const std::filesystem::path& path) { dataPath() = path; }

const std::filesystem::path& assetPath() { return assetsPath(); }
void setAssetPath(const std::filesystem::path& path) { assetsPath() = path; }

std::filesystem::path defaultPersistentDataPath() {
    // A variable set to an empty text counts as unset; otherwise the result would be a relative
    // path.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg != nullptr && *xdg != '\0') {
        return std::filesystem::path(xdg) / "skitterax";
    }
    if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') {
        return std::filesystem::path(home) / ".local" / "share" / "skitterax";
    }
    return std::filesystem::current_path() / "skitterax-data";
}

}  // namespace platform
