#pragma once
// Key-value preference store (int, float and text values) kept in one JSON file in the
// data folder. Changes live in memory until flush(), which replaces the file atomically:
// a crash mid-flush leaves what the previous flush stored.
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <variant>

namespace engine {

class Preferences {
public:
    using Value = std::variant<int, float, std::string>;

    // An empty path keeps the store in memory only.
    explicit Preferences(std::filesystem::path file = {});

    bool hasKey(const std::string& key) const { return values_.count(key) != 0; }
    // A key holding another type reads as the default, like an absent one.
    int getInt(const std::string& key, int fallback = 0) const;
    float getFloat(const std::string& key, float fallback = 0.0f) const;
    std::string getString(const std::string& key, const std::string& fallback = "") const;
    std::optional<int> intValue(const std::string& key) const;
    std::optional<float> floatValue(const std::string& key) const;

    void setInt(const std::string& key, int value) { values_[key] = value; }
    void setFloat(const std::string& key, float value) { values_[key] = value; }
    void setString(const std::string& key, std::string value) { values_[key] = std::move(value); }
    void deleteKey(const std::string& key) { values_.erase(key); }
    void deleteAll() { values_.clear(); }

    // Writes the store to its file. Returns false (and logs) when the write failed.
    bool flush();

    const std::map<std::string, Value>& values() const { return values_; }
    const std::filesystem::path& file() const { return file_; }

    // The JSON text a flush writes, and the parser a load uses (exposed for tests).
    std::string serialize() const;
    static std::optional<std::map<std::string, Value>> parse(const std::string& text, std::string& error);

private:
    void load();

    std::filesystem::path file_;
    std::map<std::string, Value> values_;
};

}  // namespace engine
