#pragma once
// The ad framework's settings asset ("OrbelAdSettings"): app ids per store, enable flags,
// ad server base addresses and request paths. A server base address ends with "/" because
// every request path is appended to it unchanged.
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "ads/vocabulary/DatabaseIds.h"

namespace orbel {

struct OrbelModuleSettings {
    // Base address of the reference ad server that the game's run command starts locally.
    static inline const std::string kLocalServer = "http://127.0.0.1:8642/";

    OrbelDatabaseIds::Device DevTarget = OrbelDatabaseIds::Device::Google;  // what Development stands for
    bool AndroidEnabled = true;
    std::string AndroidAppId;
    bool AmazonEnabled = true;
    std::string AmazonAppId;
    bool iOSEnabled = true;
    std::string iOSAppId;
    bool NetworkDecisionEnabled = true;  // nothing reads it
    std::string TargetServer = kLocalServer;
    std::string DevServer = kLocalServer;
    std::string GetAdsUri = "AppAds/GetAds.php";
    std::string GetLocalAdsUri = "AppAds/GetOrbelAds.php";
    std::string ServeAdsUri = "AppAds/ServeAds.php";
    std::string ServeLocalAdsUri = "AppAds/ServeOrbelAds.php";
    std::string AppListUri = "AppAds/GetOrbelApps.php";
    // Sites probed, in order, when the ad server cannot be reached, to tell "online, server
    // down" from "offline". A deployed game lists two widely reachable sites; empty (the
    // default) means no probe is sent and the device counts as offline.
    std::vector<std::string> ConnectivityProbes;
    // Provider modules this build leaves out; each must be a provider name ("OrbelAds",
    // "AdMob", "AppLovin"). The ad manager names them in a warning at every start.
    std::vector<std::string> DisabledModules = {"AppLovin"};

    // Reads the asset's JSON object, keyed by field name. A missing field keeps its default;
    // DevTarget is a Device member name ("Google") or its number (1). A field of the wrong
    // type, or an asset that is not an object, throws std::invalid_argument naming the field;
    // so does a DisabledModules entry that is not a provider name.
    // Unknown fields are logged as warnings and ignored.
    static OrbelModuleSettings fromJson(const nlohmann::json& asset);

    // The asset "OrbelAdSettings" (AdSetting::OrbelAds without its extension), or nothing
    // when the build has no asset of that name. A malformed asset throws as fromJson does.
    static std::optional<OrbelModuleSettings> load();

    friend bool operator==(const OrbelModuleSettings&, const OrbelModuleSettings&) = default;

    // A store device's app id field, its name in the asset, and its house-ad flag.
    struct StoreDevice {
        OrbelDatabaseIds::Device device;
        std::string OrbelModuleSettings::*appId;
        const char* appIdName;
        bool OrbelModuleSettings::*houseAdsEnabled;
    };
    // The entry of Google, Apple or Amazon; null for any other device.
    static const StoreDevice* storeDevice(OrbelDatabaseIds::Device device);
};

}  // namespace orbel
