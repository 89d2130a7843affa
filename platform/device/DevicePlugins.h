#pragma once
// The maker's two device plug-ins, as the ad framework reaches them: the app-check plug-in
// ("com.orbelpluggin.appcheck.SearchApps") and the network plug-in
// ("com.orbelpluggin.networking.NetworkCheck"). On a phone they are Android classes reached
// over JNI; this desktop build has stand-ins that answer from a JSON file in the persistent
// data folder (DesktopDeviceFile.h says what they answer and why).
#include <filesystem>
#include <memory>
#include <string>

namespace platform::device {

inline constexpr const char* kAppCheckClass = "com.orbelpluggin.appcheck.SearchApps";
inline constexpr const char* kNetworkClass = "com.orbelpluggin.networking.NetworkCheck";

// What "setContext" hands a plug-in: the running application. On the desktop that is the
// folder its device file lives in.
struct DeviceContext {
    std::filesystem::path dataFolder;
};

class AppCheckPlugin {
public:
    virtual ~AppCheckPlugin() = default;
    virtual void setContext(const DeviceContext& context) = 0;
    // True when an app with this package id is installed on the device.
    virtual bool appInstalledOrNot(const std::string& packageId) = 0;
};

class NetworkPlugin {
public:
    virtual ~NetworkPlugin() = default;
    virtual void setContext(const DeviceContext& context) = 0;
    // True when the device has a usable internet connection.
    virtual bool CheckInternet() = 0;
    // True when the connection is Wi-Fi / mobile data.
    virtual bool CheckWifi() = 0;
    virtual bool CheckMobile() = 0;
};

// The running application's context (the "currentActivity" of a phone).
DeviceContext currentActivity();

// A new plug-in object, as the class's static "instance" gives it; null when the plug-ins
// cannot be reached (see setPluginsReachable).
std::shared_ptr<AppCheckPlugin> appCheckInstance();
std::shared_ptr<NetworkPlugin> networkInstance();

// The null twin: with false, both instance functions give null, as on a platform without
// the plug-ins. True (the default) gives the desktop stand-ins.
void setPluginsReachable(bool reachable);

}  // namespace platform::device
