/*
 * Checks how the settings are built from JSON and how they are found in the asset folder. Missing
 * fields take defaults, a present field with a wrong type or value throws std::invalid_argument,
 * and an unknown one is only logged. These rules are tested by handing JSON straight to fromJson.
 * The last two tests go through load, which depends on the folder last given to
 * platform::setAssetPath, so each sets it before loading.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "ads/vocabulary/OrbelModuleSettings.h"
#include "platform/Log.h"
#include "platform/files/Paths.h"

using namespace orbel;

using OrbelDatabaseIds::Device;

TEST(OrbelModuleSettings, DefaultsOfANewAsset) {
    // An empty object is valid and gives pure defaults; JSON that is not an object is rejected
    // further down.
    const OrbelModuleSettings settings = OrbelModuleSettings::fromJson(nlohmann::json::object());
    EXPECT_EQ(settings.DevTarget, Device::Google);
    EXPECT_TRUE(settings.AndroidEnabled);
    EXPECT_TRUE(settings.AmazonEnabled);
    EXPECT_TRUE(settings.iOSEnabled);
    EXPECT_TRUE(settings.NetworkDecisionEnabled);
    EXPECT_EQ(settings.AndroidAppId, "");
    EXPECT_EQ(settings.AmazonAppId, "");
    EXPECT_EQ(settings.iOSAppId, "");
    // The server ends with a slash and the paths below start without one, so the two can be joined
    // without adding or removing a slash.
    EXPECT_TRUE(settings.TargetServer.ends_with("/"));
    EXPECT_TRUE(settings.DevServer.ends_with("/"));
    EXPECT_EQ(settings.GetAdsUri, "AppAds/GetAds.php");
    EXPECT_EQ(settings.GetLocalAdsUri, "AppAds/GetOrbelAds.php");
    EXPECT_EQ(settings.ServeAdsUri, "AppAds/ServeAds.php");
    EXPECT_EQ(settings.ServeLocalAdsUri, "AppAds/ServeOrbelAds.php");
    EXPECT_EQ(settings.AppListUri, "AppAds/GetOrbelApps.php");
    EXPECT_TRUE(settings.ConnectivityProbes.empty());
    // The default is not an empty list: AppLovin is disabled unless the asset says otherwise.
    EXPECT_EQ(settings.DisabledModules, std::vector<std::string>{"AppLovin"});
}

TEST(OrbelModuleSettings, ReadsFieldsAndKeepsDefaultsForMissingOnes) {
    const auto settings = OrbelModuleSettings::fromJson(nlohmann::json::parse(R"({
        "DevTarget": "Amazon", "AndroidEnabled": false, "iOSAppId": "ios-1",
        "TargetServer": "http://ads.test/"})"));
    EXPECT_EQ(settings.DevTarget, Device::Amazon);
    EXPECT_FALSE(settings.AndroidEnabled);
    EXPECT_EQ(settings.iOSAppId, "ios-1");
    EXPECT_EQ(settings.TargetServer, "http://ads.test/");
    EXPECT_EQ(settings.GetAdsUri, "AppAds/GetAds.php");
    // DevTarget may be a member name or its number; 2 is Apple.
    EXPECT_EQ(OrbelModuleSettings::fromJson(nlohmann::json::parse(R"({"DevTarget": 2})")).DevTarget, Device::Apple);
}

TEST(OrbelModuleSettings, MalformedFieldsNameTheField) {
    struct Case {
        const char* json;
        const char* field;
    };
    // Names are matched exactly, so "google" fails, and 9 is no Device value. [1] is a list with a
    // wrong element, and "admob" comes after a valid entry, so checking the container or the first
    // element alone is not enough. The last case has no field to name and must mention "object".
    const Case cases[] = {
        {R"({"DevTarget": "google"})", "DevTarget"},
        {R"({"DevTarget": 9})", "DevTarget"},
        {R"({"AndroidEnabled": "yes"})", "AndroidEnabled"},
        {R"({"TargetServer": 5})", "TargetServer"},
        {R"({"ConnectivityProbes": "http://127.0.0.1/"})", "ConnectivityProbes"},
        {R"({"ConnectivityProbes": [1]})", "ConnectivityProbes"},
        {R"({"DisabledModules": ["AppLovin", "admob"]})", "DisabledModules"},
        {R"([1, 2])", "object"},
    };
    for (const Case& c : cases) {
        try {
            OrbelModuleSettings::fromJson(nlohmann::json::parse(c.json));
            ADD_FAILURE() << c.json << " was accepted";
        } catch (const std::invalid_argument& error) {
            // Only std::invalid_argument is caught. An exception of the JSON library's own is not
            // one, so if it escaped fromJson it would fail the test.
            EXPECT_NE(std::string(error.what()).find(c.field), std::string::npos) << error.what();
        }
    }
}

TEST(OrbelModuleSettings, UnknownFieldsAreLoggedAndIgnored) {
    // The capture has to exist before fromJson runs, or the line would be logged before anything
    // counts it.
    platform::LogCapture log;
    const auto settings = OrbelModuleSettings::fromJson(nlohmann::json::parse(R"({"Extra": 1, "iOSAppId": "x"})"));
    EXPECT_EQ(settings.iOSAppId, "x");
    EXPECT_EQ(log.count("unknown field \"Extra\""), 1);
}

TEST(OrbelModuleSettings, ShippedAssetPointsAtTheLocalReferenceServer) {
    platform::setAssetPath(SKX_SOURCE_ASSETS);
    const std::optional<OrbelModuleSettings> settings = OrbelModuleSettings::load();
    // Stops the test here when nothing was loaded, because the lines below dereference the
    // optional.
    ASSERT_TRUE(settings.has_value());
    EXPECT_EQ(settings->TargetServer, "http://127.0.0.1:8642/");
    EXPECT_EQ(settings->DevServer, "http://127.0.0.1:8642/");
    EXPECT_FALSE(settings->AndroidAppId.empty());
    // Headless runs use the shipped asset: its probes must stay on the loopback range.
    EXPECT_EQ(settings->ConnectivityProbes.size(), 2u);
    // rfind with position 0 can match only at the start, so this is a prefix test.
    for (const std::string& probe : settings->ConnectivityProbes) EXPECT_EQ(probe.rfind("http://127.", 0), 0u) << probe;
    EXPECT_EQ(settings->DisabledModules, std::vector<std::string>{"AppLovin"});
}

TEST(OrbelModuleSettings, NoAssetGivesNothing) {
    // The process id keeps test processes running at the same time out of each other's folder.
    const auto folder = std::filesystem::path(testing::TempDir()) / ("skx-settings-" + std::to_string(::getpid()));
    // The settings folder exists but is empty, so the test covers a missing file and not a missing
    // folder.
    std::filesystem::create_directories(folder / "settings");
    platform::setAssetPath(folder);
    EXPECT_FALSE(OrbelModuleSettings::load().has_value());
    // Put back before the folder is removed, so later tests in this process do not load from a
    // path that is gone.
    platform::setAssetPath(SKX_SOURCE_ASSETS);
    std::filesystem::remove_all(folder);
}
