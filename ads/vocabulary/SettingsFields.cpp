/*
 * Checks and converts single JSON values for readFields. Each reader takes one JSON type without
 * coercion and reports others through wrongType, which throws, so the code after a check can rely
 * on the type. An explicit null is refused too, unlike a missing field.
 */
#include "ads/vocabulary/SettingsFields.h"

#include <cstdint>
#include <optional>
#include <stdexcept>

namespace orbel {

namespace settingsfields {

using OrbelDatabaseIds::Device;

void wrongType(const char* owner, const char* field, const char* expected) {
    throw std::invalid_argument(std::string(owner) + ": field \"" + field + "\" must be " + expected);
}

// Without this check an array would pass as settings made up of defaults.
void requireObject(const nlohmann::json& asset, const char* owner) {
    if (!asset.is_object()) throw std::invalid_argument(std::string(owner) + ": the asset must be a JSON object");
}

Device deviceFrom(const nlohmann::json& value, const char* owner, const char* field) {
    std::optional<Device> device;
    if (value.is_string()) {
        device = OrbelDatabaseIds::parseMember<Device>(value.get<std::string>());
    } else if (value.is_number_integer()) {
        // Compared in 64 bits: narrowed to 32, 4294967297 would become 1 and pass as Google. A
        // fraction such as 1.0 is not an integer to the parser and is refused.
        const auto number = value.get<std::int64_t>();
        for (Device candidate : {Device::Google, Device::Apple, Device::Amazon, Device::Development}) {
            if (static_cast<std::int64_t>(candidate) == number) device = candidate;
        }
    }
    if (!device) wrongType(owner, field, "a Device name (Google, Apple, Amazon, Development) or its number 1 to 4");
    return *device;
}

// The numbers 0 and 1 and the text "true" are refused.
bool flagFrom(const nlohmann::json& value, const char* owner, const char* field) {
    if (!value.is_boolean()) wrongType(owner, field, "true or false");
    return value.get<bool>();
}

std::string textFrom(const nlohmann::json& value, const char* owner, const char* field) {
    if (!value.is_string()) wrongType(owner, field, "a text");
    return value.get<std::string>();
}

// One wrong entry refuses the whole list; an empty array gives an empty list, which replaces the
// default.
TextList textsFrom(const nlohmann::json& value, const char* owner, const char* field) {
    if (!value.is_array()) wrongType(owner, field, "a list of texts");
    TextList texts;
    for (const nlohmann::json& entry : value) {
        if (!entry.is_string()) wrongType(owner, field, "a list of texts");
        texts.push_back(entry.get<std::string>());
    }
    return texts;
}

}  // namespace settingsfields

}  // namespace orbel
