/*
 * Fetches the plug-in on the first question and keeps it; after a failed attempt the next question
 * tries again.
 */
#include "game/frontend/ships/InstalledApps.h"

namespace game {

bool InstalledApps::isInstalled(const std::string& packageId) {
    if (!plugin_) {
        plugin_ = platform::device::appCheckInstance();
        if (!plugin_) return false;
        plugin_->setContext(platform::device::currentActivity());
    }
    return plugin_->appInstalledOrNot(packageId);
}

}  // namespace game
