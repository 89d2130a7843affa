#pragma once
// Asks the device's app-check plug-in whether an app is installed (the desktop stand-in
// answers from device-plugins.json). The plug-in is obtained when first needed; where none
// can be reached every answer is false, as the game's own package not being reported.
#include <memory>
#include <string>

#include "platform/device/DevicePlugins.h"

namespace game {

class InstalledApps {
public:
    // True when an app with this package id is installed.
    bool isInstalled(const std::string& packageId);

private:
    std::shared_ptr<platform::device::AppCheckPlugin> plugin_;
};

}  // namespace game
