/*
 * Turns a settings name into parsed JSON: the name is checked before it becomes a path, then the
 * file is read under a size cap and parsed. Each failure returns nothing, so only the log tells a
 * caller why; a missing file is not logged.
 */
#include "engine/storage/Settings.h"

#include "platform/files/Files.h"
#include "platform/files/JsonParse.h"
#include "platform/Log.h"
#include "platform/files/Paths.h"

namespace engine {

// Joins the name as given; the check for separators and ".." is in load.
std::filesystem::path Settings::pathOf(const std::string& name) {
    return platform::assetPath() / "settings" / (name + ".json");
}

std::optional<nlohmann::json> Settings::load(const std::string& name) {
    // Names are plain asset names; anything that could step out of the folder is no asset.
    if (name.empty() || name.find('/') != std::string::npos || name.find('\\') != std::string::npos ||
        name.find("..") != std::string::npos) {
        platform::Log::warning("engine", "settings: \"" + name + "\" is not a valid asset name");
        return std::nullopt;
    }
    const std::filesystem::path file = pathOf(name);
    std::error_code ec;
    // This overload does not throw, and a failed status query also gives false, so that reads as
    // absent without a log line.
    if (!std::filesystem::exists(file, ec)) return std::nullopt;
    std::string error;
    std::optional<std::string> text = platform::readTextFile(file, kMaxFileBytes, error);
    if (!text) {
        platform::Log::error("engine", "settings: asset \"" + name + "\" cannot be read: " + error);
        return std::nullopt;
    }
    std::optional<nlohmann::json> doc = platform::parseJson(*text, error);
    if (!doc) {
        platform::Log::error("engine", "settings: asset \"" + name + "\" is " + error + "; treated as absent");
        return std::nullopt;
    }
    return doc;
}

}  // namespace engine
