#include "ads/vocabulary/OrbelModuleSettings.h"

#include <stdexcept>
#include <variant>

#include <nlohmann/json.hpp>

#include "ads/vocabulary/AdSetting.h"
#include "ads/vocabulary/ProviderNames.h"
#include "engine/Settings.h"
#include "platform/Log.h"

namespace {

using OrbelDatabaseIds::Device;

using TextList = std::vector<std::string>;
using FieldPointer = std::variant<Device OrbelModuleSettings::*, bool OrbelModuleSettings::*,
                                  std::string OrbelModuleSettings::*, TextList OrbelModuleSettings::*>;

struct Field {
    const char* name;
    FieldPointer pointer;
};

// Every field of the asset, in declaration order.
const Field kFields[] = {
    {"DevTarget", &OrbelModuleSettings::DevTarget},
    {"AndroidEnabled", &OrbelModuleSettings::AndroidEnabled},
    {"AndroidAppId", &OrbelModuleSettings::AndroidAppId},
    {"AmazonEnabled", &OrbelModuleSettings::AmazonEnabled},
    {"AmazonAppId", &OrbelModuleSettings::AmazonAppId},
    {"iOSEnabled", &OrbelModuleSettings::iOSEnabled},
    {"iOSAppId", &OrbelModuleSettings::iOSAppId},
    {"NetworkDecisionEnabled", &OrbelModuleSettings::NetworkDecisionEnabled},
    {"TargetServer", &OrbelModuleSettings::TargetServer},
    {"DevServer", &OrbelModuleSettings::DevServer},
    {"GetAdsUri", &OrbelModuleSettings::GetAdsUri},
    {"GetLocalAdsUri", &OrbelModuleSettings::GetLocalAdsUri},
    {"ServeAdsUri", &OrbelModuleSettings::ServeAdsUri},
    {"ServeLocalAdsUri", &OrbelModuleSettings::ServeLocalAdsUri},
    {"AppListUri", &OrbelModuleSettings::AppListUri},
    {"ConnectivityProbes", &OrbelModuleSettings::ConnectivityProbes},
    {"DisabledModules", &OrbelModuleSettings::DisabledModules},
};

[[noreturn]] void wrongType(const char* field, const char* expected) {
    throw std::invalid_argument(std::string("OrbelModuleSettings: field \"") + field + "\" must be " + expected);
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

TextList textsFrom(const nlohmann::json& value, const char* field) {
    if (!value.is_array()) wrongType(field, "a list of texts");
    TextList texts;
    for (const nlohmann::json& entry : value) {
        if (!entry.is_string()) wrongType(field, "a list of texts");
        texts.push_back(entry.get<std::string>());
    }
    return texts;
}

void checkProviderNames(const TextList& names, const char* field) {
    using OrbelDatabaseIds::ProviderNames;
    for (const std::string& name : names) {
        if (name != ProviderNames::OrbelAds && name != ProviderNames::AdMob && name != ProviderNames::AppLovin) {
            throw std::invalid_argument(std::string("OrbelModuleSettings: field \"") + field + "\" holds \"" + name +
                                        "\", which is not a provider name (OrbelAds, AdMob, AppLovin)");
        }
    }
}

void readField(OrbelModuleSettings& settings, const Field& field, const nlohmann::json& value) {
    if (auto* device = std::get_if<Device OrbelModuleSettings::*>(&field.pointer)) {
        settings.*(*device) = deviceFrom(value, field.name);
    } else if (auto* flag = std::get_if<bool OrbelModuleSettings::*>(&field.pointer)) {
        if (!value.is_boolean()) wrongType(field.name, "true or false");
        settings.*(*flag) = value.get<bool>();
    } else if (auto* list = std::get_if<TextList OrbelModuleSettings::*>(&field.pointer)) {
        settings.*(*list) = textsFrom(value, field.name);
        if (*list == &OrbelModuleSettings::DisabledModules) checkProviderNames(settings.*(*list), field.name);
    } else {
        auto text = std::get<std::string OrbelModuleSettings::*>(field.pointer);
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

OrbelModuleSettings OrbelModuleSettings::fromJson(const nlohmann::json& asset) {
    if (!asset.is_object()) throw std::invalid_argument("OrbelModuleSettings: the asset must be a JSON object");
    OrbelModuleSettings settings;
    for (const Field& field : kFields) {
        if (auto it = asset.find(field.name); it != asset.end()) readField(settings, field, *it);
    }
    for (const auto& [name, value] : asset.items()) {
        if (!isKnownField(name)) platform::Log::warning("OrbelModuleSettings: unknown field \"" + name + "\" ignored");
    }
    return settings;
}

namespace {
std::string& serverOverride() {
    static std::string base;
    return base;
}
}  // namespace

void OrbelModuleSettings::overrideServer(std::string base) { serverOverride() = std::move(base); }

std::optional<OrbelModuleSettings> OrbelModuleSettings::load() {
    const std::optional<nlohmann::json> asset =
        engine::Settings::load(OrbelDatabaseIds::AdSetting::assetName(OrbelDatabaseIds::AdSetting::OrbelAds));
    if (!asset) return std::nullopt;
    OrbelModuleSettings settings = fromJson(*asset);
    if (!serverOverride().empty()) settings.TargetServer = settings.DevServer = serverOverride();
    return settings;
}

const OrbelModuleSettings::StoreDevice* OrbelModuleSettings::storeDevice(OrbelDatabaseIds::Device device) {
    using OrbelDatabaseIds::Device;
    static const StoreDevice stores[] = {
        {Device::Google, &OrbelModuleSettings::AndroidAppId, "AndroidAppId", &OrbelModuleSettings::AndroidEnabled},
        {Device::Apple, &OrbelModuleSettings::iOSAppId, "iOSAppId", &OrbelModuleSettings::iOSEnabled},
        {Device::Amazon, &OrbelModuleSettings::AmazonAppId, "AmazonAppId", &OrbelModuleSettings::AmazonEnabled},
    };
    for (const StoreDevice& entry : stores) {
        if (entry.device == device) return &entry;
    }
    return nullptr;
}
