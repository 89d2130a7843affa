// The desktop stand-in's device file: defaults, the keys it reads, and bad files.
#include <gtest/gtest.h>

#include <unistd.h>

#include <fstream>

#include "platform/AppInfo.h"
#include "platform/Log.h"
#include "platform/device/DesktopDeviceFile.h"
#include "platform/device/DevicePlugins.h"

namespace fs = std::filesystem;
using platform::device::DesktopDeviceFile;
using platform::device::DeviceState;

namespace {

class DesktopDeviceFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder = fs::path(testing::TempDir()) / ("skx-device-" + std::to_string(::getpid()));
        fs::remove_all(folder);
        fs::create_directories(folder);
    }
    void TearDown() override { fs::remove_all(folder); }
    void write(const std::string& text) { std::ofstream(DesktopDeviceFile::pathIn(folder)) << text; }

    fs::path folder;
};

struct Case {
    const char* name;
    const char* file;  // null: no file
    std::vector<std::string> apps;
    bool online, wifi, mobile;
    const char* warning;  // part of the one warning expected, or null
};

TEST_F(DesktopDeviceFileTest, ReadsKeysAndFallsBackToDefaults) {
    const std::string own = platform::packageId();
    const Case cases[] = {
        {"absent", nullptr, {own}, true, true, false, nullptr},
        {"empty object", "{}", {own}, true, true, false, nullptr},
        {"all keys", R"({"installedApps": ["a.b", "c.d"], "online": false, "wifi": false, "mobile": true})",
         {"a.b", "c.d"}, false, false, true, nullptr},
        {"no apps at all", R"({"installedApps": []})", {}, true, true, false, nullptr},
        {"not JSON", "{installedApps", {own}, true, true, false, "is not a JSON object"},
        {"not an object", R"(["a.b"])", {own}, true, true, false, "is not a JSON object"},
        {"flag of the wrong type", R"({"wifi": "yes", "mobile": true})", {own}, true, true, true,
         "\"wifi\" must be true or false"},
        {"apps of the wrong type", R"({"installedApps": ["a.b", 3], "online": false})", {own}, false, true, false,
         "\"installedApps\" must be a list"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(DesktopDeviceFile::pathIn(folder));
        if (c.file) write(c.file);
        platform::LogCapture log;
        const DeviceState state = DesktopDeviceFile::read(folder);
        EXPECT_EQ(state.installedApps, c.apps);
        EXPECT_EQ(state.online, c.online);
        EXPECT_EQ(state.wifi, c.wifi);
        EXPECT_EQ(state.mobile, c.mobile);
        if (c.warning) {
            ASSERT_EQ(log.lines().size(), 1u);
            EXPECT_EQ(log.lines()[0].level, platform::LogLevel::Warning);
            EXPECT_NE(log.lines()[0].text.find(c.warning), std::string::npos) << log.lines()[0].text;
            EXPECT_NE(log.lines()[0].text.find(DesktopDeviceFile::pathIn(folder).string()), std::string::npos);
        } else {
            EXPECT_TRUE(log.lines().empty());
        }
    }
}

TEST_F(DesktopDeviceFileTest, PluginsAnswerFromTheFolderOfTheirContext) {
    write(R"({"installedApps": ["a.b"], "online": false, "mobile": true})");
    auto apps = platform::device::appCheckInstance();
    auto network = platform::device::networkInstance();
    ASSERT_TRUE(apps && network);
    apps->setContext({folder});
    network->setContext({folder});
    EXPECT_TRUE(apps->appInstalledOrNot("a.b"));
    EXPECT_FALSE(apps->appInstalledOrNot("A.B")) << "package ids compare exactly";
    EXPECT_FALSE(network->CheckInternet());
    EXPECT_TRUE(network->CheckWifi());
    EXPECT_TRUE(network->CheckMobile());

    platform::device::setPluginsReachable(false);
    EXPECT_FALSE(platform::device::appCheckInstance());
    EXPECT_FALSE(platform::device::networkInstance());
    platform::device::setPluginsReachable(true);
}

}  // namespace
