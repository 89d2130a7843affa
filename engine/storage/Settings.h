#pragma once
// Settings assets: JSON files under <assets>/settings/, loaded by name (without extension).
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace engine {

class Settings {
public:
    // A settings asset holds a few fields; a larger file (or a FIFO, a device) is not read.
    static constexpr std::size_t kMaxFileBytes = 1u << 20;

    // The asset's JSON, or nothing when there is no asset of that name. An asset that is
    // not valid JSON (or nests deeper than platform::kMaxJsonDepth), or that cannot be read, is
    // logged with its name and treated as absent.
    static std::optional<nlohmann::json> load(const std::string& name);
    // Where the asset of that name is looked for: <assets>/settings/NAME.json.
    static std::filesystem::path pathOf(const std::string& name);
};

}  // namespace engine
