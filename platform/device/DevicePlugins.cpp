/*
 * Answers app and network questions by reading the device file afresh for each one. The plug-in
 * objects hold nothing but the folder to look in, so two questions in a row can give different
 * answers if the file changes between them.
 */
#include "platform/device/DevicePlugins.h"

#include <algorithm>
#include <atomic>

#include "platform/files/Paths.h"
#include "platform/device/DesktopDeviceFile.h"

namespace platform::device {
namespace {

// Consulted only when an instance is requested: clearing it does not affect plug-ins already
// handed out.
std::atomic<bool> gReachable{true};

class DesktopAppCheck : public AppCheckPlugin {
public:
    void setContext(const DeviceContext& context) override { context_ = context; }
    bool appInstalledOrNot(const std::string& packageId) override {
        const DeviceState state = DesktopDeviceFile::read(context_.dataFolder);
        // The id must match an entry exactly, including upper and lower case.
        return std::find(state.installedApps.begin(), state.installedApps.end(), packageId) !=
               state.installedApps.end();
    }

private:
    // Filled at construction, so the plug-in can answer even before setContext is called.
    DeviceContext context_ = currentActivity();
};

class DesktopNetwork : public NetworkPlugin {
public:
    void setContext(const DeviceContext& context) override { context_ = context; }
    bool CheckInternet() override { return DesktopDeviceFile::read(context_.dataFolder).online; }
    bool CheckWifi() override { return DesktopDeviceFile::read(context_.dataFolder).wifi; }
    bool CheckMobile() override { return DesktopDeviceFile::read(context_.dataFolder).mobile; }

private:
    DeviceContext context_ = currentActivity();
};

}  // namespace

DeviceContext currentActivity() { return DeviceContext{persistentDataPath()}; }

std::shared_ptr<AppCheckPlugin> appCheckInstance() {
    if (!gReachable) return nullptr;
    return std::make_shared<DesktopAppCheck>();
}

std::shared_ptr<NetworkPlugin> networkInstance() {
    if (!gReachable) return nullptr;
    return std::make_shared<DesktopNetwork>();
}

void setPluginsReachable(bool reachable) { gReachable = reachable; }

}  // namespace platform::device
