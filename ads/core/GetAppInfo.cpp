/*
 * Asks the device's plug-in about installed apps, fetching it at construction and again on a query
 * while it is missing.
 */
#include "ads/core/GetAppInfo.h"

#include <string>

#include "platform/Log.h"

namespace orbel {

GetAppInfo::GetAppInfo() { Initilized(); }

void GetAppInfo::Initilized() {
    // Once obtained, the plug-in keeps the context set here, since later calls return early.
    if (GetApps) return;
    activityContext = platform::device::currentActivity();
    GetApps = platform::device::appCheckInstance();
    if (!GetApps) return;
    platform::Log::info("ads.downloads", std::string("Checks ") + platform::device::kAppCheckClass);
    GetApps->setContext(activityContext);
}

bool GetAppInfo::CheckApps(const std::string& APP) {
    if (!GetApps) Initilized();
    return GetApps && GetApps->appInstalledOrNot(APP);
}

}  // namespace orbel
