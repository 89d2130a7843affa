// The desktop stand-in's device file: defaults, the keys it reads, and bad files.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <functional>

#include "platform/system/AppInfo.h"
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

// What stands at the file's place is checked before it is read: a FIFO (which would wait for
// a writer forever), a folder or an oversized file is answered as if absent, at once; a
// link to a good file is followed.
TEST_F(DesktopDeviceFileTest, AnythingButASmallRegularFileIsRefusedWithoutWaiting) {
    const fs::path file = DesktopDeviceFile::pathIn(folder);
    const std::string own = platform::packageId();
    struct Place {
        const char* name;
        std::function<void()> make;
        std::vector<std::string> apps;
        const char* warning;
    };
    const Place places[] = {
        {"FIFO", [&] { ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0); }, {own}, "not a regular file"},
        {"folder", [&] { fs::create_directory(file); }, {own}, "not a regular file"},
        {"above the cap",
         [&] {
             write(R"({"installedApps": ["a.b"]})");
             fs::resize_file(file, DesktopDeviceFile::kMaxFileBytes + 1);
         },
         {own}, "more than the 1048576 it may"},
        {"link to a good file",
         [&] {
             std::ofstream(folder / "shared.json") << R"({"installedApps": ["a.b"]})";
             fs::create_symlink(folder / "shared.json", file);
         },
         {"a.b"}, nullptr},
    };
    for (const Place& place : places) {
        SCOPED_TRACE(place.name);
        fs::remove_all(file);
        place.make();
        platform::LogCapture log;
        EXPECT_EQ(DesktopDeviceFile::read(folder).installedApps, place.apps);
        if (place.warning) {
            ASSERT_EQ(log.lines().size(), 1u);
            EXPECT_NE(log.lines()[0].text.find(place.warning), std::string::npos) << log.lines()[0].text;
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
