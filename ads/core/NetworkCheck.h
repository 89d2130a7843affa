#pragma once
// Asks the device's network plug-in whether it is online, on Wi-Fi or on mobile data.
// The plug-in object is obtained at construction and kept; a query while it is still
// missing tries again first. Where no plug-in can be reached every answer is false: the
// device state is unknown, and the callers only use it to mark Wi-Fi ads.
#include <memory>

#include "platform/device/DevicePlugins.h"

namespace orbel {

class NetworkCheck {
public:
    NetworkCheck();

    // Nothing in the framework reads these three.
    bool EditorOnline = false;
    bool EditorWiFi = false;
    bool EditorMobile = false;

    // Obtains the plug-in object, if not yet obtained.
    void Initilize();

    bool CheckOnline() { return CheckConnection(); }
    bool CheckWifiState() { return CheckWiFi(); }
    bool CheckMobileState() { return CheckMobile(); }

    bool CheckConnection();
    bool CheckWiFi();
    bool CheckMobile();

    bool hasPlugin() const { return Network != nullptr; }

private:
    std::shared_ptr<platform::device::NetworkPlugin> Network;
    platform::device::DeviceContext activityContext;
};

}  // namespace orbel
