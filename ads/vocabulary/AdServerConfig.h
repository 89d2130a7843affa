#pragma once
// Where the app sends the framework's requests, handed in through the facade's options
// (OrbelAds::Options::server) rather than written into the settings asset: a base address
// that replaces the asset's TargetServer and DevServer, and the sites probed when that
// server cannot be reached, which replace the asset's ConnectivityProbes. Empty or none:
// the asset's own value stands.
#include <optional>
#include <string>
#include <vector>

#include "ads/vocabulary/OrbelModuleSettings.h"

namespace orbel {

struct AdServerConfig {
    // Base address of the ad server, ending in "/"; "" keeps the asset's.
    std::string server;
    // Sites probed in order when the server cannot be reached; none keeps the asset's, an
    // empty list probes nothing.
    std::optional<std::vector<std::string>> connectivityProbes;

    // A configuration for the server at `address`: a "/" is added unless it ends with one
    // (every request path is appended to the base address as it stands); "" overrides nothing.
    static AdServerConfig forServer(std::string address);

    // `settings` with this configuration's values in place of the asset's.
    OrbelModuleSettings appliedTo(OrbelModuleSettings settings) const;

    friend bool operator==(const AdServerConfig&, const AdServerConfig&) = default;
};

}  // namespace orbel
