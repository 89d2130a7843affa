/*
 * Forwards three connectivity questions to a shared plug-in object, which gets the current
 * activity once, when it is obtained. A query that finds the plug-in missing tries to obtain it
 * first and answers false if that fails.
 */
#include "ads/core/NetworkCheck.h"

namespace orbel {

NetworkCheck::NetworkCheck() { Initilize(); }

void NetworkCheck::Initilize() {
    if (Network) return;
    activityContext = platform::device::currentActivity();
    Network = platform::device::networkInstance();
    if (Network) Network->setContext(activityContext);
}

bool NetworkCheck::CheckConnection() {
    if (!Network) Initilize();
    return Network && Network->CheckInternet();
}

bool NetworkCheck::CheckWiFi() {
    if (!Network) Initilize();
    return Network && Network->CheckWifi();
}

bool NetworkCheck::CheckMobile() {
    if (!Network) Initilize();
    return Network && Network->CheckMobile();
}

}  // namespace orbel
