/*
 * Builds a server override and lays it over module settings; an empty server or unset probe choice
 * leaves the existing value alone.
 */
#include "ads/vocabulary/AdServerConfig.h"

#include <utility>

namespace orbel {

AdServerConfig AdServerConfig::forServer(std::string address) {
    AdServerConfig config;
    // An empty address stays empty, which appliedTo reads as no override.
    if (!address.empty() && address.back() != '/') address += '/';
    config.server = std::move(address);
    return config;
}

OrbelModuleSettings AdServerConfig::appliedTo(OrbelModuleSettings settings) const {
    if (!server.empty()) settings.TargetServer = settings.DevServer = server;
    if (connectivityProbes) settings.ConnectivityProbes = *connectivityProbes;
    return settings;
}

}  // namespace orbel
