#pragma once
// The mediation manager: decides which provider serves each ad slot (banner, interstitial,
// reward video) and passes every show, hide and destroy to that provider's module.
//
// Set-up (OrbelAdManager.cpp): at construction it loads the settings, works out which
// providers the device supports, loads the cached choice lists and starts its set-up
// routine, which asks the ad server for each type's choice list (the three GetAds side by side),
// creates the modules the lists call for and marks the manager ready. Serving
// (OrbelAdManagerServing.cpp): a show on an idle slot starts the slot's chooser, which asks
// ServeAd for a provider (forced source, else the ad server, else the cached lists, house
// ads or an error answer), creates its module if needed and shows through it.
//
// Full-screen slots (interstitial, reward video) end in exactly one close per request that
// was not superseded by a hide: the facade passes a close or shown event of those slots to
// the game only when AcceptClosed / AcceptShown say so, and a request with nothing shown
// within showLimitSeconds of the ask (set-up, the serving decision and the provider
// included) is closed by the manager itself, the provider told to hide.
//
// Lifetime: every routine runs on MONOTHREAD; the manager (and its modules) must outlive
// them, which holds when the host's owner owns the manager (the facade on its host).
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "ads/core/Downloads.h"
#include "ads/core/OrbelAdHandlers.h"
#include "ads/manager/ModuleFactory.h"
#include "ads/storage/FileManager.h"
#include "ads/vocabulary/AdServerConfig.h"
#include "ads/vocabulary/DatabaseIds.h"
#include "ads/vocabulary/LocalFiles.h"
#include "ads/vocabulary/OrbelModuleSettings.h"
#include "ads/vocabulary/ServedAd.h"
#include "ads/vocabulary/iAdModule.h"
#include "engine/time/Routine.h"

namespace engine {
class Component;
}

namespace orbel {

class OrbelAdManager {
public:
    using AdSource = OrbelDatabaseIds::AdSource;
    using AdType = OrbelDatabaseIds::AdType;
    using Device = OrbelDatabaseIds::Device;
    using ChoiceList = std::vector<ServedAd>;

    // Error answers of ServeAd; each contains "Error", which is how the choosers know them.
    static inline const std::string kNoLocalAds = "OrbelAdManagerError 03 - No Local Ads";
    static inline const std::string kOfflineNoLocalAds = "OrbelAdManagerError 03 - Offline & No Local Ads";
    static inline const std::string kNoProvider = "OrbelAdManagerError 04 - No Local Ads";

    // MONOTHREAD: runs every routine; CURRENT_DEVICE: the facade's device; AD_HANDLER: the
    // event router handed to every module; MODULES: how modules are made; LIMITS: the limits
    // of the manager's requests (probes, GetAds, ServeAds); SERVER: the app's override of the
    // asset's server address and probe sites. Returns once the set-up routine
    // has started. Throws InvalidOperationError when the settings asset is missing or the
    // device's app id is empty, and std::invalid_argument for a malformed settings field.
    OrbelAdManager(engine::Component& MONOTHREAD, Device CURRENT_DEVICE, OrbelAdHandlers& AD_HANDLER,
                   ModuleFactory MODULES, platform::HttpLimits LIMITS = platform::kAnswerLimits,
                   const AdServerConfig& SERVER = {});
    ~OrbelAdManager();
    OrbelAdManager(const OrbelAdManager&) = delete;
    OrbelAdManager& operator=(const OrbelAdManager&) = delete;

    // --- Set-up ---
    static OrbelModuleSettings LoadSettings(Device CURR_DEVICE);
    static std::vector<std::string> GetSupportedDevices(Device CURR_DEVICE);
    engine::Task<void> InitilizeLocalAds();
    engine::Task<void> DownloadAdsList(AdType ADTOSERVE);
    void ProcessAdList(AdType ADTOSERVE, ChoiceList DOC);
    void ProcessAndInitilizeAdModule();
    // Creates the provider's module unless it exists, has no maker in this build, or failed
    // to be made before (logged once; the provider is then left out).
    void InitilizeAdModule(const std::string& AD_PROVIDER);
    bool CheckIfAdsEnabled(const std::string& ENABLED_ADS) const;
    void ToggleAd(AdSource AD_SOURCE);

    // --- Serving ---
    // The provider for the next ad of the type, an error answer, or "" for none.
    engine::Task<std::string> ServeAd(AdType ADTOSERVE);
    // The next show of the slot goes to SOURCE (none: lifts it), whatever the server or
    // the weights would say; once, unlike forceSource, which holds for every slot.
    void ForceNextShow(AdType type, AdSource source);
    // Removes the framework's cache files (choice lists, house catalogue, app list) from the
    // data folder; what is loaded stays in use until the next start. The number removed.
    int ClearCacheFiles();
    engine::Task<void> ChooseBannerAd();
    engine::Task<void> ChooseInterstitalAd();
    engine::Task<void> ChooseRewardAd();
    void ShowBanner();
    void HideBanner();
    void DestroyBanner();
    void ShowInterstitial();
    void HideInterstitial();
    void ShowRewardVideo();
    void HideRewardVideo();
    void OnInterstitialAdClose();
    void OnRewardAdClose();

    // The facade's gate for the full-screen slots' events: true when the event belongs to a
    // request still open (a show asked for and neither closed nor hidden since). A passed
    // close ends the request, so a second close of the same request is refused. The banner
    // slot has no such request: always true.
    bool AcceptClosed(AdType type);
    bool AcceptShown(AdType type);

    // The weighted choice over closed ranges: the entry whose range holds `roll` (0 to the
    // sum of the priorities), or nothing.
    static std::optional<std::string> ChooseByWeight(const ChoiceList& list, std::int64_t roll);

    // --- Fields ---
    const std::string& app() const { return app_; }
    const std::vector<std::string>& supportedAds() const { return supportedAds_; }
    const std::vector<std::string>& enabledAds() const { return enabledAds_; }
    const std::string localFolder = OrbelLocalFiles::LocalFolders::localFolder;
    const std::string localBannerAd = OrbelLocalFiles::LocalFiles::localBannerAd;
    const std::string localIntersitialAd = OrbelLocalFiles::LocalFiles::localIntersitialAd;
    const std::string localRewardAd = OrbelLocalFiles::LocalFiles::localRewardAd;
    const std::string& ads() const { return ads_; }
    const std::string& servedUri() const { return servedUri_; }
    const std::optional<ChoiceList>& localBannerType() const { return slotOf(AdType::Banner).choices; }
    const std::optional<ChoiceList>& localInterstitialType() const { return slotOf(AdType::Interstitial).choices; }
    const std::optional<ChoiceList>& localRewardType() const { return slotOf(AdType::Reward).choices; }
    FileManager dataManager;
    // The client for the ad server: its base address, the request limits and the inspector's log.
    Downloads server;
    engine::Component& mainMonoThread;
    const std::string& currentShownBanner() const { return slotOf(AdType::Banner).current; }
    const std::string& currentShownInterstitial() const { return slotOf(AdType::Interstitial).current; }
    const std::string& currentShownReward() const { return slotOf(AdType::Reward).current; }
    std::unique_ptr<iAdModule> orbelAds;
    std::unique_ptr<iAdModule> adMobAds;
    std::unique_ptr<iAdModule> appLovinAds;  // stays null: no module in this build
    OrbelAdHandlers& adHandler;
    Device currentDevice() const { return currentDevice_; }
    bool adsReady = false;
    bool selectingBanner() const { return slotOf(AdType::Banner).selecting; }
    bool selectingInterstitial() const { return slotOf(AdType::Interstitial).selecting; }
    bool selectingReward() const { return slotOf(AdType::Reward).selecting; }
    AdSource forceSource = AdSource::none;
    // How long a full-screen request may go from the ask without anything shown before the
    // manager closes it itself (real seconds): half a request limit more than one request's
    // limit, so that a request that runs to its limit and the local choice after it always
    // come first: whether a slow answer's ad shows never depends on jitter.
    double showLimitSeconds;
    static constexpr double kShowLimitPerRequestLimit = 1.5;

private:
    // One ad slot. The three slots share every piece of serving code; what differs is data.
    struct AdSlot {
        AdSlot(AdType TYPE, const std::string* CACHE_FILE, void (iAdModule::*SHOW)(), void (iAdModule::*HIDE)())
            : type(TYPE), cacheFile(CACHE_FILE), show(SHOW), hide(HIDE) {}
        AdType type;
        const std::string* cacheFile;
        void (iAdModule::*show)();
        void (iAdModule::*hide)();  // null for the banner: hiding keeps its provider
        std::optional<ChoiceList> choices;
        std::string current;     // provider now serving; "" when none
        bool selecting = false;  // a chooser is running
        // Full-screen slots: a show was asked for and has neither closed nor been hidden.
        bool requestOpen = false;
        bool shown = false;           // the open request's ad has been shown
        std::uint64_t request = 0;    // counts requests, so a watch knows its own
        std::string forcedNext;       // provider the next serving decision takes; "" for none
    };

    // The settings asset checked for the device's app id (Development: its DevTarget's).
    static OrbelModuleSettings CheckSettings(std::optional<OrbelModuleSettings> settings, Device CURR_DEVICE);
    AdSlot& slotOf(AdType type);
    const AdSlot& slotOf(AdType type) const;
    engine::Task<void> ChooseAd(AdType type);
    // A show operation on a slot: to the current provider, else a new chooser.
    void ShowOn(AdSlot& slot);
    // The slot's show on its module. A module that refuses it (InvalidOperationError: a kind
    // it has no unit id for) fails that show alone: the slot goes idle, and an open
    // full-screen request is closed with source none, as an unserved one is.
    void ShowThrough(AdSlot& slot, iAdModule& module);
    // Ends a full-screen slot's request without a close reaching the game (a hide).
    void CloseSlot(AdSlot& slot);
    // From the ask of a full-screen show: closes the request if nothing was shown in time.
    engine::Task<void> WatchShow(AdType type, std::uint64_t request);
    void ReportUnserved(AdType type);
    // Notes the serving decision in the inspector log and gives the provider back.
    std::string decided(AdType type, std::string provider, const char* why, const std::string& noneReason = {});
    iAdModule* route(const std::string& provider) const;
    std::unique_ptr<iAdModule>* moduleField(const std::string& provider);
    platform::FormFields providerForm(AdType type, const std::vector<std::string>& providers) const;
    std::optional<ChoiceList> loadChoiceList(const std::string& file) const;
    std::string randomNonHouse();

    std::string app_;
    std::vector<std::string> supportedAds_;
    std::vector<std::string> enabledAds_;
    std::string ads_ = "AppAds/GetAds.php";
    std::string servedUri_ = "AppAds/ServeAds.php";
    std::vector<std::string> connectivityProbes_;
    std::vector<std::string> disabledModules_;
    Device currentDevice_;
    ModuleFactory modules_;
    std::set<std::string> failedModules_;
    std::array<AdSlot, 3> slots_;
};

}  // namespace orbel
