#pragma once
// The provider of the maker's own ("house") ads. Made once by the ad manager and called
// through iAdModule. At start-up it downloads the maker's app list with its icons, asks the
// device which of those apps are installed, refreshes the two house-ad catalogues (banners,
// interstitials, kept by its HouseCatalogue) with their images, and chooses the first banner
// and interstitial to show, asking the server first and falling back on a weighted choice
// from the catalogue. Every
// cache file lives in "OrbelAds" in the persistent data folder and goes through FileManager.
//
// Lifetime: every routine runs on the host MONOTHREAD; the module must outlive them (the
// manager keeps the module for the life of the host that owns it). Views are made through
// the HouseAdViews seam and owned by the module.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ads/core/Downloads.h"
#include "ads/core/GetAppInfo.h"
#include "ads/core/OrbelAdHandlers.h"
#include "ads/house/HouseAdViews.h"
#include "ads/house/HouseAnswers.h"
#include "ads/house/HouseCatalogue.h"
#include "ads/storage/CacheObject.h"
#include "ads/storage/FileManager.h"
#include "ads/vocabulary/DatabaseIds.h"
#include "ads/vocabulary/LocalFiles.h"
#include "ads/vocabulary/OrbelApps.h"
#include "ads/vocabulary/OrbelLocalAd.h"
#include "ads/vocabulary/OrbelModuleSettings.h"
#include "ads/vocabulary/iAdModule.h"
#include "engine/time/Routine.h"

namespace engine {
class Component;
}

namespace orbel {

class OrbelAdModule : public iAdModule {
public:
    using AdSource = OrbelDatabaseIds::AdSource;
    using AdType = OrbelDatabaseIds::AdType;
    using Device = OrbelDatabaseIds::Device;
    // Catalogue records are shared: a view holds the same record that is in the list.
    using AdRecord = HouseCatalogue::AdRecord;
    using AdList = HouseCatalogue::AdList;

    // MONOTHREAD: the host that runs every routine; AD_HANDLER: receives the ad events;
    // CURRENT_DEVICE: a Development device already replaced by the settings' DevTarget;
    // TARGET_SERVER: the ad server's base address; VIEWS: makes the banner and interstitial
    // views. Returns at once; the start-up routine goes on on the host. Throws
    // InvalidOperationError when the settings asset is missing or the device's app id is empty.
    OrbelAdModule(engine::Component& MONOTHREAD, OrbelAdHandlers& AD_HANDLER, Device CURRENT_DEVICE,
                  std::string TARGET_SERVER, std::shared_ptr<HouseAdViews> VIEWS);
    ~OrbelAdModule() override;
    OrbelAdModule(const OrbelAdModule&) = delete;
    OrbelAdModule& operator=(const OrbelAdModule&) = delete;

    // The settings asset, checked for the device's app id.
    static OrbelModuleSettings LoadSettings(Device CURR_DEVICE);

    // --- iAdModule ---
    void ShowBannerAd() override;
    void HideBannerAd() override;
    void DestroyBannerAd() override;
    void ShowInterstitialAd() override;
    void HideInterstitial() override;
    void ShowRewardVideo() override;
    void HideRewardVideo() override;

    // --- Routines (all run on mainMonoThread) ---
    // Start-up: app list, installed apps, then catalogues and first choices side by side.
    engine::Task<void> InitilizeOrbelAds();
    engine::Task<void> DownloadAppList();
    // Merges an app-list answer into localApps, downloading icons of new or changed apps.
    engine::Task<void> ProcessApps(house::AppListAnswer DOC);
    engine::Task<void> DownloadBannerAds();
    engine::Task<void> DownloadInterstitialAds();
    // Merges a catalogue answer into the type's list (the catalogue's merge) and stores it.
    engine::Task<void> ProcessLocalAds(AdType adType, house::CatalogueAnswer LoadedAd);
    engine::Task<void> FetchAndProcessBanner();
    engine::Task<void> FetchAndProcessInterstitial();
    // Makes a served ad the type's chosen ad: the catalogue's record of that id, else a new
    // record with the served images.
    engine::Task<void> ProcessOrbelAd(AdType adType, house::ServedEntry doc);
    engine::Task<void> ShowOrbelBanner();
    engine::Task<void> ShowOrbelIntersitital();

    // The comma-separated package ids of installed apps of the list; refreshes isInstalled.
    std::string GetAllInstalledAppsCSV();
    // The module's own weighted choice from the type's catalogue.
    void ProcessLocalOrbelAd(AdType ADTYPE);

    // --- View events, passed on to adHandler with moduleId ---
    void HandleBannerOnAdLoaded(const NullableText& AD_ID);
    void HandleBannerOnAdOpened(const NullableText& AD_ID);
    void HandleBannerOnAdLeavingApplication(const NullableText& AD_ID);
    void HandleBannerOnAdFailed(const NullableText& AD_ID, const std::string& message);
    void HandleOnInterstitialAdLoaded(const NullableText& AD_ID);
    void HandleOnInterstitialAdOpened(const NullableText& AD_ID);
    void HandleOnInterstitialAdClosed(const NullableText& AD_ID);
    void HandleOnInterstitialAdLeavingApplication(const NullableText& AD_ID);
    void HandleOnInterstitialAdFailed(const NullableText& AD_ID, const std::string& message);

    // --- Fields ---
    const AdSource moduleId = AdSource::OrbelAds;
    const std::string& appId() const { return appId_; }
    const std::string& device() const { return device_; }
    const std::string dbVersion = OrbelLocalFiles::LocalFiles::dbVersion;
    const std::string localFolder = OrbelLocalFiles::LocalFolders::localFolder;
    const std::string localData = OrbelLocalFiles::LocalFiles::localData;
    const std::string localBannerData = OrbelLocalFiles::LocalFiles::localBannerData;
    const std::string localInterstitialData = OrbelLocalFiles::LocalFiles::localInterstitialData;
    const std::string listOfInstalledApps = OrbelLocalFiles::LocalFiles::listOfInstalledApps;
    const std::string& appsUri() const { return appsUri_; }
    const std::string& adsUri() const { return adsUri_; }
    const std::string& servedAdsUri() const { return servedAdsUri_; }

    std::string installedApps;  // installed sibling apps' package ids, comma-separated
    FileManager dataManager;
    // The client for the ad server: its base address, the request limits and the inspector's log.
    Downloads server;
    GetAppInfo appCheck;
    HouseCatalogue catalogue;  // the banner and interstitial lists, as cached
    AdRecord currentOrbelBanner;               // chosen for the next show; null while none
    AdRecord currentOrbelInterstitial;
    std::unique_ptr<HouseAdView> currentBannerObject;
    std::unique_ptr<HouseAdView> currentInterstitialObject;
    engine::Component& mainMonoThread;
    OrbelAdHandlers& adHandler;
    std::optional<std::vector<OrbelApps>> localApps;
    // The module's last weighted choice among its cached ads, for the inspector.
    struct LocalChoice {
        bool made = false;
        AdType type = AdType::Banner;
        std::vector<std::int32_t> weights;
        int roll = 0;
        std::string adId;  // "" when nothing was chosen
    } lastLocalChoice;
    bool shownInterstitial = false;  // asked for and not yet hidden or closed

private:
    using Bytes = std::vector<std::uint8_t>;

    // The type's chosen ad (banner or interstitial).
    AdRecord& chosenOf(AdType type);
    const std::string& cacheFileOf(AdType type) const;
    int& fetchesOf(AdType type);
    // A fetch of the type is running, or start-up has yet to start the first one.
    bool fetchPending(AdType type);

    // The fields every catalogue and serve request carries, in order.
    platform::FormFields houseAdForm(AdType type) const;
    engine::Task<void> DownloadLocalAds(AdType type);
    engine::Task<void> FetchAndProcess(AdType type);
    // Downloads an image; nothing on failure (the image body cap included).
    engine::Task<NullableBytes> downloadImage(std::string location);
    // The still image and the animation sheet, side by side.
    engine::Task<std::pair<NullableBytes, NullableBytes>> downloadImages(std::string still, std::string sheet);

    // Reads a cache file; a missing, unreadable or foreign file is "nothing" (the last two
    // with a warning naming the file), and the file is left as it is.
    template <class T>
    std::optional<T> loadCache(const std::string& file) const;
    // Writes a cache file atomically; a failure is logged and the old file stays.
    // DATA: a CacheObject, or a catalogue's shared records (FileManager::SharedCatalogue).
    template <class Data>
    void saveCache(Data data, const std::string& file) const;

    // Reports a pending interstitial closed when the fetches ended with nothing to show.
    void closeUnservedInterstitial();
    // An answer that is empty or contains "ERROR" counts as none.
    static bool isFailedAnswer(const std::string& text);

    std::string appId_;
    std::string device_;
    std::string appsUri_;
    std::string adsUri_;
    std::string servedAdsUri_;
    std::shared_ptr<HouseAdViews> views_;
    bool startUpPending_ = true;
    bool bannerShowPending_ = false;
    int bannerFetches_ = 0;
    int interstitialFetches_ = 0;
    // Why the last interstitial fetch chose nothing, for the log line of the close.
    std::string interstitialMiss_;
};

}  // namespace orbel
