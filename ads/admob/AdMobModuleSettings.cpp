#include "ads/admob/AdMobModuleSettings.h"

#include <stdexcept>
#include <variant>

#include <nlohmann/json.hpp>

#include "ads/vocabulary/AdSetting.h"
#include "engine/Settings.h"
#include "platform/Log.h"

namespace {

using OrbelDatabaseIds::Device;

using FieldPointer =
    std::variant<Device AdMobModuleSettings::*, bool AdMobModuleSettings::*, std::string AdMobModuleSettings::*>;

struct Field {
    const char* name;
    FieldPointer pointer;
};

// Every field of the asset, in declaration order.
const Field kFields[] = {
    {"AndroidEnabled", &AdMobModuleSettings::AndroidEnabled},
    {"AndroidBanner", &AdMobModuleSettings::AndroidBanner},
    {"AndroidInt", &AdMobModuleSettings::AndroidInt},
    {"AndroidReward", &AdMobModuleSettings::AndroidReward},
    {"iOSEnabled", &AdMobModuleSettings::iOSEnabled},
    {"iOSBanner", &AdMobModuleSettings::iOSBanner},
    {"iOSInt", &AdMobModuleSettings::iOSInt},
    {"iOSReward", &AdMobModuleSettings::iOSReward},
    {"DevTarget", &AdMobModuleSettings::DevTarget},
    {"SdkBehaviourFile", &AdMobModuleSettings::SdkBehaviourFile},
};

[[noreturn]] void wrongType(const char* field, const char* expected) {
    throw std::invalid_argument(std::string("AdMobModuleSettings: field \"") + field + "\" must be " + expected);
}

Device deviceFrom(const nlohmann::json& value, const char* field) {
    std::optional<Device> device;
    if (value.is_string()) {
        device = OrbelDatabaseIds::parseMember<Device>(value.get<std::string>());
    } else if (value.is_number_integer()) {
        const auto number = value.get<std::int64_t>();
        for (Device candidate : {Device::Google, Device::Apple, Device::Amazon, Device::Development}) {
            if (static_cast<std::int64_t>(candidate) == number) device = candidate;
        }
    }
    if (!device) wrongType(field, "a Device name (Google, Apple, Amazon, Development) or its number 1 to 4");
    return *device;
}

void readField(AdMobModuleSettings& settings, const Field& field, const nlohmann::json& value) {
    if (auto* device = std::get_if<Device AdMobModuleSettings::*>(&field.pointer)) {
        settings.*(*device) = deviceFrom(value, field.name);
    } else if (auto* flag = std::get_if<bool AdMobModuleSettings::*>(&field.pointer)) {
        if (!value.is_boolean()) wrongType(field.name, "true or false");
        settings.*(*flag) = value.get<bool>();
    } else {
        auto text = std::get<std::string AdMobModuleSettings::*>(field.pointer);
        if (!value.is_string()) wrongType(field.name, "a text");
        settings.*text = value.get<std::string>();
    }
}

bool isKnownField(const std::string& name) {
    for (const Field& field : kFields) {
        if (name == field.name) return true;
    }
    return false;
}

}  // namespace

AdMobModuleSettings AdMobModuleSettings::fromJson(const nlohmann::json& asset) {
    if (!asset.is_object()) throw std::invalid_argument("AdMobModuleSettings: the asset must be a JSON object");
    AdMobModuleSettings settings;
    for (const Field& field : kFields) {
        if (auto it = asset.find(field.name); it != asset.end()) readField(settings, field, *it);
    }
    for (const auto& [name, value] : asset.items()) {
        if (!isKnownField(name)) platform::Log::warning("AdMobModuleSettings: unknown field \"" + name + "\" ignored");
    }
    return settings;
}

std::optional<AdMobModuleSettings> AdMobModuleSettings::load() {
    using OrbelDatabaseIds::AdSetting;
    const std::optional<nlohmann::json> asset = engine::Settings::load(AdSetting::assetName(AdSetting::AdMob));
    if (!asset) return std::nullopt;
    return fromJson(*asset);
}
