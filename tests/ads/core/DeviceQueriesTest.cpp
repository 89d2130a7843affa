// NetworkCheck and GetAppInfo over the desktop stand-ins of the device plug-ins.
#include <gtest/gtest.h>

#include <fstream>

#include "ads/core/GetAppInfo.h"
#include "ads/core/NetworkCheck.h"
#include "platform/system/AppInfo.h"
#include "platform/Log.h"
#include "platform/files/Paths.h"
#include "platform/device/DesktopDeviceFile.h"
#include "tests/ads/core/CoreFixture.h"

using namespace orbel;

using namespace adcoretest;

namespace {

// Checks GetAppInfo and NetworkCheck against a JSON device file in a temporary folder that stands
// in as the persistent data path. Tests write or remove that file, or make the plug-ins
// unreachable, and then compare the answers. The path and the reachability are set through free
// functions and outlive a test, so teardown puts both back.
class DeviceQueriesTest : public ::testing::Test {
protected:
    void SetUp() override {
        previous_ = platform::persistentDataPath();
        platform::setPersistentDataPath(data.path());
    }
    void TearDown() override {
        platform::setPersistentDataPath(previous_);
        platform::device::setPluginsReachable(true);
    }
    void writeDevice(const std::string& json) {
        // The stream is a temporary, so the file is flushed and closed when this statement ends
        // and the next query reads it whole. Earlier content is replaced.
        std::ofstream(platform::device::DesktopDeviceFile::pathIn(data.path())) << json;
    }

    TempFolder data;

private:
    std::filesystem::path previous_;
};

TEST_F(DeviceQueriesTest, AnswersFollowTheDeviceFile) {
    struct Case {
        const char* name;
        const char* file;  // null: no file
        bool ownInstalled, siblingInstalled, online, wifi, mobile;
    };
    const Case cases[] = {
        {"no file: only this game installed, on Wi-Fi", nullptr, true, false, true, true, false},
        {"sibling installed, mobile data",
         R"({"installedApps": ["com.orbel.sibling"], "online": true, "wifi": false, "mobile": true})", false, true, true,
         false, true},
        {"offline", R"({"online": false, "wifi": false})", true, false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears what the previous row wrote, so a row with a null file really runs without one.
        // Removing a file that does not exist is no error.
        std::filesystem::remove(platform::device::DesktopDeviceFile::pathIn(data.path()));
        if (c.file) writeDevice(c.file);
        GetAppInfo apps;
        NetworkCheck network;
        // A given list replaces the default one: the sibling row does not name this game, so it
        // counts as not installed. The offline row has no list and keeps the default.
        EXPECT_EQ(apps.CheckApps(platform::packageId()), c.ownInstalled);
        EXPECT_EQ(apps.CheckInstalledApp("com.orbel.sibling"), c.siblingInstalled);
        EXPECT_EQ(network.CheckOnline(), c.online);
        EXPECT_EQ(network.CheckWifiState(), c.wifi);
        EXPECT_EQ(network.CheckMobileState(), c.mobile);
    }
}

TEST_F(DeviceQueriesTest, AnswersChangeWithTheFileWhileTheObjectsLive) {
    GetAppInfo apps;
    NetworkCheck network;
    EXPECT_FALSE(apps.CheckApps("com.orbel.sibling"));
    // Written after a query has been answered, so an answer kept from construction or from the
    // first call would fail below.
    writeDevice(R"({"installedApps": ["com.orbel.sibling"], "wifi": false})");
    EXPECT_TRUE(apps.CheckApps("com.orbel.sibling"));
    EXPECT_FALSE(network.CheckWiFi());
}

TEST_F(DeviceQueriesTest, UnreachablePluginsAnswerFalseAndAreRetriedOnTheNextQuery) {
    platform::LogCapture log;
    platform::device::setPluginsReachable(false);
    GetAppInfo apps;
    NetworkCheck network;
    EXPECT_FALSE(apps.hasPlugin());
    EXPECT_FALSE(apps.CheckApps(platform::packageId()));
    EXPECT_FALSE(network.CheckConnection());
    EXPECT_FALSE(network.CheckWiFi());
    EXPECT_FALSE(log.contains("Checks "));

    platform::device::setPluginsReachable(true);
    EXPECT_TRUE(apps.CheckApps(platform::packageId()));
    EXPECT_TRUE(network.CheckConnection());
    EXPECT_TRUE(apps.hasPlugin());
    EXPECT_TRUE(network.hasPlugin());
    // The capture spans the whole test and held no such line while the plug-ins were unreachable,
    // so the single one belongs to the query that got through.
    EXPECT_EQ(log.count("Checks com.orbelpluggin.appcheck.SearchApps"), 1);
}

}  // namespace
