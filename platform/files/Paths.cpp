/*
 * Keeps two process-wide paths in function-local statics; getters return them by reference and
 * setters overwrite them, so a reference taken earlier shows the new value. The data path starts
 * under the working directory, not at defaultPersistentDataPath(), while the asset path starts
 * from a search. No lock guards either, so set them before other threads read.
 */
#include "platform/files/Paths.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>

namespace platform {
namespace {

std::filesystem::path& dataPath() {
    static std::filesystem::path path = std::filesystem::current_path() / "skitterax-data";
    return path;
}

std::filesystem::path& assetsPath() {
    // The search runs once, on first use, even when that use is the setter; later changes to
    // SKX_ASSETS go unseen.
    static std::filesystem::path path = defaultAssetPath();
    return path;
}

// Whether `path` lies inside `folder` (both made absolute and normal).
bool inside(const std::filesystem::path& path, const std::filesystem::path& folder) {
    const std::filesystem::path p = path.lexically_normal();
    const std::filesystem::path f = folder.lexically_normal();
    auto mismatch = std::mismatch(f.begin(), f.end(), p.begin(), p.end());
    // Whole components are compared, so /a/build2 is not inside /a/build. A folder written
    // /a/build/ ends in an empty component, which the second test accepts.
    return mismatch.first == f.end() || (std::next(mismatch.first) == f.end() && mismatch.first->empty());
}

}  // namespace

const std::filesystem::path& persistentDataPath() { return dataPath(); }
void setPersistentDataPath(const std::filesystem::path& path) { dataPath() = path; }

const std::filesystem::path& assetPath() { return assetsPath(); }
void setAssetPath(const std::filesystem::path& path) { assetsPath() = path; }

std::filesystem::path defaultPersistentDataPath() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg != nullptr && *xdg != '\0') {
        return std::filesystem::path(xdg) / "skitterax";
    }
    if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') {
        return std::filesystem::path(home) / ".local" / "share" / "skitterax";
    }
    return std::filesystem::current_path() / "skitterax-data";
}

std::filesystem::path executableFolder() {
    std::error_code ec;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::path() : self.parent_path();
}

std::filesystem::path defaultAssetPath() {
    if (const char* env = std::getenv("SKX_ASSETS"); env != nullptr && *env != '\0') return env;
    const std::filesystem::path bin = executableFolder();
    const std::filesystem::path installed = bin.parent_path() / "share" / "skitterax" / "assets";
    std::error_code ec;
    // With an empty `bin`, `installed` would be relative and match against the working directory.
    if (!bin.empty() && std::filesystem::is_directory(installed, ec)) return installed;
    if (bin.empty() || inside(bin, SKX_BUILD_DIR)) return SKX_SOURCE_ASSETS;
    return installed;
}

}  // namespace platform
