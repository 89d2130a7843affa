#pragma once
// Names of the on-device ad cache: one folder in the persistent data folder, and the files
// in it. Every file holds one whole object written by FileManager.
#include <string>

namespace orbel {

namespace OrbelLocalFiles {

struct LocalFolders {
    static inline const std::string localFolder = "OrbelAds";
};

struct LocalFiles {
    static inline const std::string dbVersion = "dbVersion.dat";                    // reserved; nothing writes it
    static inline const std::string localData = "localApps.dat";                    // list of OrbelApps
    static inline const std::string localBannerAd = "bannerAdType.dat";             // list of ServedAd
    static inline const std::string localIntersitialAd = "interstitialAdType.dat";  // list of ServedAd
    static inline const std::string localRewardAd = "rewardAdType.dat";             // list of ServedAd
    static inline const std::string listOfInstalledApps = "installedApps.dat";      // one comma-separated text
    static inline const std::string localBannerData = "localBannerAds.dat";         // list of OrbelLocalAd
    static inline const std::string localInterstitialData = "localInterstitialAds.dat";  // list of OrbelLocalAd
};

}  // namespace OrbelLocalFiles

}  // namespace orbel
