#pragma once
// The platform identifiers of the eleven achievements and the leaderboard, read from the
// settings asset "GPS": one JSON object whose members, named by `keys`, hold the opaque
// strings the achievement service issued (empty while none is issued).
#include <array>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace game {

struct AchievementIds {
    static constexpr const char* assetName = "GPS";
    static constexpr std::array<std::string_view, 12> keys = {
        "achievement_get_15000_points",       "achievement_get_35000_points",
        "achievement_get_50000_points",       "achievement_get_75000_points",
        "achievement_get_100000_points",      "achievement_big_guns_get_200000_points",
        "achievement_a_world_of_colour",      "achievement_disrupt_the_distributor",
        "achievement_deforester",             "achievement_rapid_shooter",
        "achievement_sharing_is_caring",      "leaderboard_high_score"};

    std::array<std::string, keys.size()> ids;  // in the order of `keys`

    // The table from an asset's JSON; nothing, with `error` saying what is wrong, unless it
    // is an object with every key holding a string.
    static std::optional<AchievementIds> fromJson(const nlohmann::json& doc, std::string& error);
    // The table from the settings asset; nothing, with a log line, when the asset is
    // missing or unusable.
    static std::optional<AchievementIds> load(const std::string& asset = assetName);
};

}  // namespace game
