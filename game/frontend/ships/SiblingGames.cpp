/*
 * Turns the settings JSON into a SiblingGames value with one optional game per slot. load fetches
 * the document and passes it to fromJson, which reads the list through readGame and the two
 * promotion links through optionalLink. Bad input is logged and leaves an empty slot or link, and
 * the rest is still read.
 */
#include "game/frontend/ships/SiblingGames.h"

#include <cctype>

#include "engine/storage/Settings.h"
#include "platform/Log.h"

namespace game {
namespace {

constexpr std::size_t maxTitleLength = 64;
constexpr std::size_t maxTextLength = 2048;

// On an empty or overlong string this returns false with out already overwritten, so callers may
// use out only after true. The limit counts bytes, so a title with accented UTF-8 letters reaches
// it before 64 characters.
bool textField(const nlohmann::json& entry, const char* key, std::size_t limit, std::string& out) {
    auto it = entry.find(key);
    if (it == entry.end() || !it->is_string()) return false;
    out = it->get<std::string>();
    return !out.empty() && out.size() <= limit;
}

// The checks form one chain and the first failure sets the reason, so a bad entry logs a single
// line however many fields are wrong.
std::optional<SiblingGame> readGame(const nlohmann::json& entry, const std::string& where) {
    SiblingGame game;
    const char* bad = nullptr;
    if (!entry.is_object()) {
        bad = "is not an object";
    } else if (!textField(entry, "title", maxTitleLength, game.title)) {
        bad = "needs a \"title\" of 1 to 64 characters";
    } else if (!textField(entry, "packageId", maxTextLength, game.packageId) || !validPackageId(game.packageId)) {
        bad = "needs a \"packageId\" such as com.maker.game";
    } else if (!textField(entry, "icon", maxTextLength, game.icon)) {
        bad = "needs an \"icon\" texture name";
    } else if (!textField(entry, "store", maxTextLength, game.store) ||
               !textField(entry, "trailer", maxTextLength, game.trailer)) {
        bad = "needs \"store\" and \"trailer\" links";
    }
    if (bad == nullptr) return game;
    platform::Log::warning("game", where + " " + bad + "; its ship stays locked");
    return std::nullopt;
}

std::string optionalLink(const nlohmann::json& promotion, const char* key, const std::string& source) {
    std::string link;
    if (promotion.is_object() && textField(promotion, key, maxTextLength, link)) return link;
    platform::Log::warning("game", source + ": promotion \"" + key + "\" link missing; its button opens nothing");
    return {};
}

}  // namespace

// Accepts "com.maker.game" and also a single word such as "game"; refuses "com..game", ".game" and
// "com-game".
bool validPackageId(const std::string& id) {
    if (id.empty() || id.front() == '.' || id.back() == '.') return false;
    char previous = 0;
    for (char c : id) {
        // The cast matters: isalnum is undefined for negative values, which bytes above 127 become
        // where char is signed.
        const bool word = std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_';
        if (!word && c != '.') return false;
        if (c == '.' && previous == '.') return false;
        previous = c;
    }
    return true;
}

SiblingGames SiblingGames::load(const std::string& assetName) {
    std::optional<nlohmann::json> doc = engine::Settings::load(assetName);
    if (!doc) {
        platform::Log::warning("game", "settings asset \"" + assetName + "\" missing or unreadable: sibling ships stay locked");
        return {};
    }
    return fromJson(*doc, "settings asset \"" + assetName + "\"");
}

SiblingGames SiblingGames::fromJson(const nlohmann::json& doc, const std::string& source) {
    SiblingGames out;
    auto siblings = doc.is_object() ? doc.find("siblings") : doc.end();
    if (!doc.is_object() || siblings == doc.end() || !siblings->is_array()) {
        platform::Log::warning("game", source + " has no \"siblings\" list: sibling ships stay locked");
        return out;
    }
    if (siblings->size() != siblingCount) {
        platform::Log::warning("game", source + " lists " + std::to_string(siblings->size()) + " sibling games, not " +
                               std::to_string(siblingCount) + "; the missing ones stay locked, extra ones are ignored");
    }
    // Slots follow list positions, so a bad entry does not shift the later ones: with three
    // entries and entry 1 bad, slots 0 and 2 are filled while 1, 3 and 4 stay empty.
    for (std::size_t i = 0; i < out.games.size() && i < siblings->size(); ++i) {
        out.games[i] = readGame((*siblings)[i], source + ": sibling " + std::to_string(i));
    }
    auto promotion = doc.find("promotion");
    // Stands in for a missing "promotion": being null, it fails optionalLink's object test, so
    // both links are logged and left empty. It must outlive p, which may refer to it.
    const nlohmann::json none;
    const nlohmann::json& p = promotion != doc.end() ? *promotion : none;
    out.editionLink = optionalLink(p, "edition", source);
    out.siblingLink = optionalLink(p, "sibling", source);
    return out;
}

}  // namespace game
