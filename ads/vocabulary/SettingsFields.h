#pragma once
// Reads a settings asset through a table of its fields: each field's name in the JSON object
// and the member it fills. A value of the wrong type throws std::invalid_argument naming the
// settings and the field; a name the table does not know is logged and ignored. Shared by the
// framework's settings and the network module's.
#include <cstddef>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "ads/vocabulary/DatabaseIds.h"
#include "platform/Log.h"

namespace orbel {

namespace settingsfields {

using TextList = std::vector<std::string>;

template <class Settings>
struct Field {
    const char* name;
    std::variant<OrbelDatabaseIds::Device Settings::*, bool Settings::*, std::string Settings::*, TextList Settings::*>
        pointer;
};

// `owner` names the settings in messages ("OrbelModuleSettings").
[[noreturn]] void wrongType(const char* owner, const char* field, const char* expected);
void requireObject(const nlohmann::json& asset, const char* owner);
// A Device by member name or number.
OrbelDatabaseIds::Device deviceFrom(const nlohmann::json& value, const char* owner, const char* field);
bool flagFrom(const nlohmann::json& value, const char* owner, const char* field);
std::string textFrom(const nlohmann::json& value, const char* owner, const char* field);
TextList textsFrom(const nlohmann::json& value, const char* owner, const char* field);

// The settings with every field of `asset` the table names read into them; the others keep
// their defaults.
template <class Settings, std::size_t N>
Settings readFields(const nlohmann::json& asset, const char* owner, const Field<Settings> (&fields)[N]) {
    requireObject(asset, owner);
    Settings settings;
    for (const Field<Settings>& field : fields) {
        const auto it = asset.find(field.name);
        if (it == asset.end()) continue;
        std::visit(
            [&](auto member) {
                using Value = std::remove_reference_t<decltype(settings.*member)>;
                if constexpr (std::is_same_v<Value, OrbelDatabaseIds::Device>) {
                    settings.*member = deviceFrom(*it, owner, field.name);
                } else if constexpr (std::is_same_v<Value, bool>) {
                    settings.*member = flagFrom(*it, owner, field.name);
                } else if constexpr (std::is_same_v<Value, std::string>) {
                    settings.*member = textFrom(*it, owner, field.name);
                } else {
                    settings.*member = textsFrom(*it, owner, field.name);
                }
            },
            field.pointer);
    }
    for (const auto& [name, value] : asset.items()) {
        bool known = false;
        for (const Field<Settings>& field : fields) known = known || name == field.name;
        if (!known) platform::Log::warning("ads", std::string(owner) + ": unknown field \"" + name + "\" ignored");
    }
    return settings;
}

}  // namespace settingsfields

}  // namespace orbel
