#pragma once
// The text keys of the providers in every list, server answer and routing decision.
// Compared exactly and case-sensitively; equal to the AdSource member names.
#include <string>

namespace orbel {

namespace OrbelDatabaseIds {

struct ProviderNames {
    static inline const std::string OrbelAds = "OrbelAds";  // the house-ad module
    static inline const std::string AdMob = "AdMob";        // the AdMob module
    static inline const std::string AppLovin = "AppLovin";  // recognised, but no module in this build
};

}  // namespace OrbelDatabaseIds

}  // namespace orbel
