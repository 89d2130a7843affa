#pragma once
// The ad inspector's facts as JSON: per slot the provider and why, the state and time in
// it, the last failure and the last 20 events; the last request of each kind; the house
// module's cache; the network module's request budget. Read from what the framework keeps
// (the event router's log, the manager, the modules); built only when asked for (the dump of
// an open inspector, the overlay's refresh), never per frame.
#include <nlohmann/json.hpp>

namespace orbel {
class OrbelAds;
}

namespace game {

// The network module's request limits per minute (the bridge's loaders allow `requestLimit`
// requests, rewarded videos one more).
inline constexpr int kInterstitialRequestsPerMinute = 10;
inline constexpr int kRewardedRequestsPerMinute = 11;

nlohmann::json inspectorFacts(const orbel::OrbelAds& facade);

}  // namespace game
