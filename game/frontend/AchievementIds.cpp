/*
 * Builds the identifier table all or nothing: load fetches the asset's JSON and fromJson checks it
 * key by key. An absent document is logged as a warning, unusable contents as an error carrying
 * fromJson's reason; either way the caller gets nullopt.
 */
#include "game/frontend/AchievementIds.h"

#include "engine/storage/Settings.h"
#include "platform/Log.h"

namespace game {

std::optional<AchievementIds> AchievementIds::fromJson(const nlohmann::json& doc, std::string& error) {
    if (!doc.is_object()) {
        error = "not a JSON object";
        return std::nullopt;
    }
    AchievementIds table;
    for (std::size_t i = 0; i < keys.size(); ++i) {
        auto it = doc.find(keys[i]);
        // The end test must come first, because an end iterator cannot be dereferenced. An empty
        // string passes, so a key without an issued identifier does not reject the table.
        if (it == doc.end() || !it->is_string()) {
            error = "\"" + std::string(keys[i]) + "\" is " + (it == doc.end() ? "missing" : "not a string");
            return std::nullopt;
        }
        table.ids[i] = it->get<std::string>();
    }
    return table;
}

std::optional<AchievementIds> AchievementIds::load(const std::string& asset) {
    std::optional<nlohmann::json> doc = engine::Settings::load(asset);
    if (!doc) {
        platform::Log::warning("game", "GPS: no usable settings asset \"" + asset +
                               "\"; achievements and the leaderboard have no identifiers");
        return std::nullopt;
    }
    std::string error;
    std::optional<AchievementIds> table = fromJson(*doc, error);
    if (!table) {
        platform::Log::error("game", "GPS: settings asset \"" + asset + "\" is unusable (" + error +
                             "); achievements and the leaderboard have no identifiers");
    }
    return table;
}

}  // namespace game
