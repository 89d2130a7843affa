#pragma once
// The maker's five other games as the integrator configures them in the settings asset
// "SiblingGames": title, store package id, icon (a texture name under assets/ui), store and
// trailer links, indexed as the promotion panel knows them (0 = ship 6 … 4 = ship 10), and
// the promotion screen's two store links.
//
//   { "siblings": [ { "title": "Zapbloom", "packageId": "com.orbel.zapbloom",
//                     "icon": "Siblings/Zapbloom", "store": "https://…", "trailer": "https://…" }, … ],
//     "promotion": { "edition": "https://…", "sibling": "https://…" } }
//
// A missing or unreadable asset, or an entry that lacks a field, leaves that game
// unconfigured (its ship stays locked) with one log line; nothing else is affected.
#include <array>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace game {

inline constexpr int siblingCount = 5;
inline constexpr const char* siblingSettingsAsset = "SiblingGames";

struct SiblingGame {
    std::string title;
    std::string packageId;
    std::string icon;
    std::string store;
    std::string trailer;
};

struct SiblingGames {
    std::array<std::optional<SiblingGame>, siblingCount> games;
    std::string editionLink;  // another edition of this game (promotion screen)
    std::string siblingLink;  // one sibling game (promotion screen)

    // Reads the settings asset of that name.
    static SiblingGames load(const std::string& assetName = siblingSettingsAsset);
    // Reads an asset's JSON; `source` names it in log lines.
    static SiblingGames fromJson(const nlohmann::json& doc, const std::string& source);
};

// A store package id: dot-separated words of letters, digits and underscores.
bool validPackageId(const std::string& id);

}  // namespace game
