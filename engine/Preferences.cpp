/*
 * Keeps typed values in a map and carries them to and from JSON text. The constructor loads the
 * file once; after that, reads and changes touch only the map until flush() writes all of it. A
 * single bad entry is dropped on loading, but a document of the wrong shape is rejected as a
 * whole, and load() then sets the file aside and starts empty.
 */
#include "engine/Preferences.h"

#include <nlohmann/json.hpp>

#include "platform/Files.h"
#include "platform/Log.h"

namespace engine {

using nlohmann::json;

Preferences::Preferences(std::filesystem::path file) : file_(std::move(file)) {
    if (!file_.empty()) load();
}

std::optional<int> Preferences::intValue(const std::string& key) const {
    auto it = values_.find(key);
    if (it == values_.end()) return std::nullopt;
    // get_if gives null for another type and nothing is converted, so a key stored as float 3 has
    // no int value.
    if (const int* v = std::get_if<int>(&it->second)) return *v;
    return std::nullopt;
}

std::optional<float> Preferences::floatValue(const std::string& key) const {
    auto it = values_.find(key);
    if (it == values_.end()) return std::nullopt;
    if (const float* v = std::get_if<float>(&it->second)) return *v;
    return std::nullopt;
}

int Preferences::getInt(const std::string& key, int fallback) const { return intValue(key).value_or(fallback); }

float Preferences::getFloat(const std::string& key, float fallback) const {
    return floatValue(key).value_or(fallback);
}

std::string Preferences::getString(const std::string& key, const std::string& fallback) const {
    auto it = values_.find(key);
    if (it == values_.end()) return fallback;
    if (const std::string* v = std::get_if<std::string>(&it->second)) return *v;
    return fallback;
}

// File layout: {"version": 1, "entries": {"key": {"int": 3}, "other": {"float": 0.5}, ...}}
std::string Preferences::serialize() const {
    // Made an object at once, because a default json is null: an empty store must still write the
    // "entries" object that parse() requires.
    json entries = json::object();
    for (const auto& [key, value] : values_) {
        if (const int* i = std::get_if<int>(&value)) entries[key] = {{"int", *i}};
        if (const float* f = std::get_if<float>(&value)) entries[key] = {{"float", *f}};
        if (const std::string* s = std::get_if<std::string>(&value)) entries[key] = {{"string", *s}};
    }
    return json{{"version", 1}, {"entries", entries}}.dump(1) + "\n";
}

std::optional<std::map<std::string, Preferences::Value>> Preferences::parse(const std::string& text,
                                                                            std::string& error) {
    // The false turns exceptions off, so broken text comes back as a discarded value for the next
    // check to catch.
    json doc = json::parse(text, nullptr, false);
    if (doc.is_discarded() || !doc.is_object() || !doc.contains("entries") || !doc["entries"].is_object()) {
        error = "not a preferences document";
        return std::nullopt;
    }
    std::map<std::string, Value> values;
    for (const auto& [key, entry] : doc["entries"].items()) {
        // The one member's name is the type and its value the data, so an entry with none or
        // several is dropped while the others still load.
        if (!entry.is_object() || entry.size() != 1) {
            platform::Log::warning("preferences: entry \"" + key + "\" is malformed and was dropped");
            continue;
        }
        const std::string type = entry.begin().key();
        const json& v = entry.begin().value();
        // The range is checked in 64 bits before narrowing: 3000000000 is dropped instead of
        // turning into a negative int.
        if (type == "int" && v.is_number_integer() && v.get<std::int64_t>() >= INT32_MIN &&
            v.get<std::int64_t>() <= INT32_MAX) {
            values[key] = v.get<int>();
        } else if (type == "float" && v.is_number()) {
            // Whole numbers pass too, since the stored type name decides: {"float": 2} loads as
            // 2.0.
            values[key] = v.get<float>();
        } else if (type == "string" && v.is_string()) {
            values[key] = v.get<std::string>();
        } else {
            platform::Log::warning("preferences: entry \"" + key + "\" has an unusable value and was dropped");
        }
    }
    return values;
}

void Preferences::load() {
    std::error_code ec;
    // A missing file is a normal first start and leaves the store empty without a warning.
    if (!std::filesystem::exists(file_, ec)) return;
    std::string error;
    std::optional<std::string> text = platform::readWholeFile(file_, error);
    std::optional<std::map<std::string, Value>> parsed;
    if (text) parsed = parse(*text, error);
    if (parsed) {
        values_ = std::move(*parsed);
        return;
    }
    // Keep the unreadable file for inspection instead of overwriting it at the next flush.
    std::filesystem::path aside = file_;
    aside += ".corrupt";
    // Looks for a free name so that files set aside earlier survive: .corrupt first, then
    // .corrupt1, .corrupt2 and so on.
    for (int n = 1; std::filesystem::exists(aside, ec); ++n) {
        aside = file_;
        aside += ".corrupt" + std::to_string(n);
    }
    std::filesystem::rename(file_, aside, ec);
    platform::Log::warning("preferences: " + file_.string() + " could not be read (" + error +
                           "); starting empty, the old file was moved to " + aside.string());
}

bool Preferences::flush() {
    // A store kept in memory only has nothing to write, which counts as success.
    if (file_.empty()) return true;
    std::error_code ec;
    std::filesystem::create_directories(file_.parent_path(), ec);
    std::string error;
    if (!platform::writeFileAtomically(file_, serialize(), error)) {
        platform::Log::error("preferences: flush failed: " + error);
        return false;
    }
    return true;
}

}  // namespace engine
