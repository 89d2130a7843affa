#pragma once
// Asks the device's app-check plug-in whether an app is installed. The plug-in object is
// obtained at construction and kept; a query while it is still missing tries again first.
// Where no plug-in can be reached every answer is false (not installed).
#include <memory>
#include <string>

#include "platform/device/DevicePlugins.h"

namespace orbel {

class GetAppInfo {
public:
    GetAppInfo();

    // Obtains the plug-in object, if not yet obtained.
    void Initilized();

    // True when an app with package id APP is installed.
    bool CheckApps(const std::string& APP);
    bool CheckInstalledApp(const std::string& APPID) { return CheckApps(APPID); }

    bool hasPlugin() const { return GetApps != nullptr; }

private:
    std::shared_ptr<platform::device::AppCheckPlugin> GetApps;
    platform::device::DeviceContext activityContext;
};

}  // namespace orbel
