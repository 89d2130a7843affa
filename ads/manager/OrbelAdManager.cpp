// Set-up: settings, supported providers, the cached and downloaded choice lists, modules.
#include "ads/manager/OrbelAdManager.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

#include "ads/core/CoroutineWithData.h"
#include "ads/core/InvalidOperationError.h"
#include "ads/core/SettingsAsset.h"
#include "ads/manager/ProviderAnswers.h"
#include "ads/storage/StorageError.h"
#include "ads/storage/TryCastMethod.h"
#include "ads/vocabulary/AdSetting.h"
#include "ads/vocabulary/ProviderNames.h"
#include "engine/scene/Component.h"
#include "engine/Engine.h"
#include "engine/storage/Settings.h"
#include "platform/Log.h"

namespace orbel {

namespace {

using OrbelDatabaseIds::AdType;
using OrbelDatabaseIds::Device;
using OrbelDatabaseIds::ProviderNames;

const std::string kPrefix = "OrbelAdManager";

using StoreDevice = OrbelModuleSettings::StoreDevice;

// The two flags the manager reads from the AdMob settings; both true unless the asset says
// otherwise. Nothing when the build has no AdMob settings.
struct AdMobFlags {
    bool AndroidEnabled = true;
    bool iOSEnabled = true;
};

// A missing asset and a malformed one are kept apart: the first gives no flags, so AdMob is not
// supported, while the second throws.
std::optional<AdMobFlags> loadAdMobFlags() {
    using OrbelDatabaseIds::AdSetting;
    const std::optional<nlohmann::json> asset = engine::Settings::load(AdSetting::assetName(AdSetting::AdMob));
    if (!asset) return std::nullopt;
    if (!asset->is_object()) throw std::invalid_argument("AdMob settings: the asset must be a JSON object");
    AdMobFlags flags;
    // Member pointers let both flags share one check. A missing field keeps its default, so an
    // asset holding only "iOSEnabled": false turns iOS off and leaves Android on.
    for (auto [name, flag] : {std::pair{"AndroidEnabled", &AdMobFlags::AndroidEnabled},
                              std::pair{"iOSEnabled", &AdMobFlags::iOSEnabled}}) {
        const auto it = asset->find(name);
        if (it == asset->end()) continue;
        if (!it->is_boolean()) throw std::invalid_argument(std::string("AdMob settings: field \"") + name +
                                                           "\" must be true or false");
        flags.*flag = it->get<bool>();
    }
    return flags;
}

// The build's left-out modules as one text, each name preceded by a space; without an asset,
// the default list.
std::string disabledModulesText(const std::optional<OrbelModuleSettings>& settings) {
    // The list is copied because the default one belongs to a temporary that is gone after this
    // statement.
    const std::vector<std::string> names = settings ? settings->DisabledModules : OrbelModuleSettings{}.DisabledModules;
    std::string text;
    for (const std::string& name : names) text += " " + name;
    return text;
}

// Puts commas only between names: OrbelAds and AdMob give "OrbelAds,AdMob", and an empty list
// gives an empty text.
std::string joined(const std::vector<std::string>& names) {
    std::string text;
    for (const std::string& name : names) {
        if (!text.empty()) text += ",";
        text += name;
    }
    return text;
}

}  // namespace

OrbelModuleSettings OrbelAdManager::LoadSettings(Device CURR_DEVICE) {
    return CheckSettings(loadOrbelModuleSettings(), CURR_DEVICE);
}

OrbelModuleSettings OrbelAdManager::CheckSettings(std::optional<OrbelModuleSettings> settings, Device CURR_DEVICE) {
    // Development is checked as the device it stands for.
    const Device device = settings && CURR_DEVICE == Device::Development ? settings->DevTarget : CURR_DEVICE;
    // With no asset there is no DevTarget to read, so the device goes through unchanged and the
    // missing asset is left to this check. The device is a copy, taken before settings is moved
    // from.
    return checkOrbelModuleSettings(kPrefix, std::move(settings), device);
}

// Expects the real target device. Development matches neither AdMob condition below, which is why
// the constructor calls this only after putting DevTarget in its place. House ads come first in
// the result, and that order is kept in the request form and when modules are made without any
// list.
std::vector<std::string> OrbelAdManager::GetSupportedDevices(Device CURR_DEVICE) {
    const std::optional<OrbelModuleSettings> settings = loadOrbelModuleSettings();
    const std::optional<AdMobFlags> adMob = loadAdMobFlags();
    std::vector<std::string> supported;
    const StoreDevice* store = OrbelModuleSettings::storeDevice(CURR_DEVICE);
    if (settings && store != nullptr && (*settings).*(store->houseAdsEnabled)) supported.push_back(ProviderNames::OrbelAds);
    if (adMob) {
        // Google and Amazon share the Android flag; only Apple looks at the iOS one.
        const bool android = (CURR_DEVICE == Device::Google || CURR_DEVICE == Device::Amazon) && adMob->AndroidEnabled;
        const bool apple = CURR_DEVICE == Device::Apple && adMob->iOSEnabled;
        if (android || apple) supported.push_back(ProviderNames::AdMob);
    }
    return supported;
}

// The slots must stand in the order of AdType's values, because slotOf uses the value as an index.
// Each slot points at a file name that is a member of this same object, so the manager has to stay
// where it was built. The show limit is derived from the request limit: 20 seconds for a request
// gives 20 × 1.5 = 30 seconds for a show.
OrbelAdManager::OrbelAdManager(engine::Component& MONOTHREAD, Device CURRENT_DEVICE, OrbelAdHandlers& AD_HANDLER,
                               ModuleFactory MODULES, platform::HttpLimits LIMITS, const AdServerConfig& SERVER)
    : server(MONOTHREAD.engine().http()),
      mainMonoThread(MONOTHREAD),
      adHandler(AD_HANDLER),
      showLimitSeconds(LIMITS.totalSeconds * kShowLimitPerRequestLimit),
      currentDevice_(CURRENT_DEVICE),
      modules_(std::move(MODULES)),
      slots_{AdSlot{AdType::Banner, &localBannerAd, &iAdModule::ShowBannerAd, nullptr},
             AdSlot{AdType::Interstitial, &localIntersitialAd, &iAdModule::ShowInterstitialAd,
                    &iAdModule::HideInterstitial},
             AdSlot{AdType::Reward, &localRewardAd, &iAdModule::ShowRewardVideo, &iAdModule::HideRewardVideo}} {
    server.answerLimits = LIMITS;
    server.inspectorLog = AD_HANDLER.inspectorLog();
    // The asset is read once; the warning comes before any check of it.
    std::optional<OrbelModuleSettings> asset = loadOrbelModuleSettings();
    if (const std::string disabled = disabledModulesText(asset); !disabled.empty()) {
        platform::Log::warning("ads.manager", 
            "OrbelAdManager Warning 02: Some Ad Modules are disabled, to enable them please remove the #undef in "
            "OrbelAdManager\nThe Modules are: " +
            disabled);
        platform::Log::warning("ads.manager", settingLine("the list DisabledModules", OrbelDatabaseIds::AdSetting::OrbelAds));
    }
    // The app's override goes in before the check, so the check sees the addresses that will be
    // used. A missing asset skips this and is refused by CheckSettings.
    if (asset) asset = SERVER.appliedTo(std::move(*asset));
    const OrbelModuleSettings settings = CheckSettings(std::move(asset), CURRENT_DEVICE);
    ads_ = settings.GetAdsUri;
    servedUri_ = settings.ServeAdsUri;
    server.serverLoc = settings.TargetServer;
    connectivityProbes_ = settings.ConnectivityProbes;
    disabledModules_ = settings.DisabledModules;
    // Must come before the app id and the supported providers are worked out, since both depend on
    // currentDevice_. The server address set above is replaced as well.
    if (CURRENT_DEVICE == Device::Development) {
        currentDevice_ = settings.DevTarget;
        server.serverLoc = settings.DevServer;
    }
    if (const StoreDevice* store = OrbelModuleSettings::storeDevice(currentDevice_)) app_ = settings.*(store->appId);
    supportedAds_ = GetSupportedDevices(currentDevice_);
    // A list loaded here stays in use if its download fails, because DownloadAdsList then leaves
    // the slot alone.
    for (AdSlot& slot : slots_) slot.choices = loadChoiceList(*slot.cacheFile);
    // Started last, because the routine's requests need the server address, app id and supported
    // providers set above, and its answers replace the cached lists.
    mainMonoThread.engine().startRoutine(mainMonoThread, InitilizeLocalAds());
}

OrbelAdManager::~OrbelAdManager() = default;

// A storage error becomes "no list", so an unreadable file costs one slot its cached choices and
// not the whole set-up.
std::optional<OrbelAdManager::ChoiceList> OrbelAdManager::loadChoiceList(const std::string& file) const {
    std::optional<CacheObject> object;
    try {
        object = dataManager.LoadObject(file, localFolder);
    } catch (const StorageError& error) {
        // The file stays on disk until a good answer replaces it.
        platform::Log::warning("ads.manager", "OrbelAdManager: cannot read the cache file " + std::string(error.what()) +
                               "; starting without that choice list");
        return std::nullopt;
    }
    std::optional<ChoiceList> list;
    TryCastMethod::TryCast(std::move(object), list);
    return list;
}

platform::FormFields OrbelAdManager::providerForm(AdType type, const std::vector<std::string>& providers) const {
    return {{"App", app_}, {"Ad_Type", OrbelDatabaseIds::valueText(type)}, {"Ad_Provider", joined(providers)}};
}

engine::Task<void> OrbelAdManager::InitilizeLocalAds() {
    // Side by side: set-up takes the slowest request's time, not the sum of three, and a show
    // asked for meanwhile waits no longer than that. Each answer is kept as it arrives; the
    // modules are made from the three lists in slot order afterwards.
    engine::Engine& engine = mainMonoThread.engine();
    engine::RoutineHandle lists[] = {engine.startRoutine(mainMonoThread, DownloadAdsList(AdType::Banner)),
                                     engine.startRoutine(mainMonoThread, DownloadAdsList(AdType::Interstitial)),
                                     engine.startRoutine(mainMonoThread, DownloadAdsList(AdType::Reward))};
    // All three are already running, so waiting for them in turn takes only as long as the
    // slowest: answers after 2, 5 and 3 seconds end the loop after 5.
    for (engine::RoutineHandle& list : lists) co_await list;
    ProcessAndInitilizeAdModule();
    // Set only once the modules have been made. A failed download gets here too, since
    // DownloadAdsList simply returns, so being ready does not mean that the server answered.
    adsReady = true;
}

engine::Task<void> OrbelAdManager::DownloadAdsList(AdType ADTOSERVE) {
    CoroutineWithData<std::string> answer(mainMonoThread, server.DownloadString(ads_, providerForm(ADTOSERVE, supportedAds_)));
    co_await answer.coroutine();
    const std::string text = answer.result().value_or("");
    // A failed answer, like one that cannot be parsed below, leaves both the list in memory and
    // the cache file as they were.
    if (manager::failedAnswer(text)) co_return;
    std::optional<ChoiceList> list = manager::parseAdList(text);
    if (!list) co_return;
    ProcessAdList(ADTOSERVE, std::move(*list));
}

void OrbelAdManager::ProcessAdList(AdType ADTOSERVE, ChoiceList DOC) {
    // slotOf does not check its index, so any other type has to be stopped here.
    if (ADTOSERVE != AdType::Banner && ADTOSERVE != AdType::Interstitial && ADTOSERVE != AdType::Reward) return;
    AdSlot& slot = slotOf(ADTOSERVE);
    // Priorities serve as weights, so entries below 1 are dropped: 3, 0 and -2 leave only the
    // first. If none is left, the slot holds an empty list, which still replaces the old one and
    // still counts as a list in ProcessAndInitilizeAdModule.
    std::erase_if(DOC, [](const ServedAd& entry) { return entry.Priority < 1; });
    slot.choices = std::move(DOC);
    auto failed = [](const StorageError& error) {
        platform::Log::error("ads.manager", "OrbelAdManager: cannot save the cache file " + std::string(error.what()));
    };
    try {
        // The list in memory is already replaced, so a failed save affects only what the next
        // start can load. The handler is passed along and also called for an exception thrown
        // here; it captures nothing, so it may run after this method has returned.
        dataManager.SaveObject(mainMonoThread.engine().fileWrites(), *slot.choices, *slot.cacheFile, localFolder,
                               failed);
    } catch (const StorageError& error) {
        failed(error);
    }
}

void OrbelAdManager::ProcessAndInitilizeAdModule() {
    bool anyList = false;
    for (const AdSlot& slot : slots_) {
        if (!slot.choices) continue;
        anyList = true;
        for (const ServedAd& entry : *slot.choices) {
            // An entry without a provider becomes an empty name, which matches no supported
            // provider and makes no module.
            const std::string name = entry.adType.value_or("");
            if (std::find(supportedAds_.begin(), supportedAds_.end(), name) != supportedAds_.end()) {
                // The same provider may appear in several lists; from the second time on this call
                // returns at once if the module exists or has failed.
                InitilizeAdModule(name);
            }
            platform::Log::info("ads.manager", "Enabling " + name);
        }
    }
    // The fallback to all supported providers is only for the case where no slot has a list,
    // cached or downloaded. One list, even an empty one, is enough to skip it.
    if (anyList) return;
    for (const std::string& name : supportedAds_) {
        InitilizeAdModule(name);
        platform::Log::info("ads.manager", "Enabling " + name);
    }
}

// Returns the address of the owning pointer, not the module, so that InitilizeAdModule can both
// test the field and fill it.
std::unique_ptr<iAdModule>* OrbelAdManager::moduleField(const std::string& provider) {
    if (provider == ProviderNames::OrbelAds) return &orbelAds;
    if (provider == ProviderNames::AdMob) return &adMobAds;
    return nullptr;  // "AppLovin" and any other name: no module in this build
}

void OrbelAdManager::InitilizeAdModule(const std::string& AD_PROVIDER) {
    std::unique_ptr<iAdModule>* field = moduleField(AD_PROVIDER);
    // Stops for a name without a field, a module already made, or an earlier failure. The last
    // case keeps the messages below from being logged again on later calls.
    if (field == nullptr || *field || failedModules_.count(AD_PROVIDER) != 0) return;
    const bool disabled =
        std::find(disabledModules_.begin(), disabledModules_.end(), AD_PROVIDER) != disabledModules_.end();
    // The settings' list wins over the factory: a provider named there is left out even if a maker
    // is registered for it.
    if (disabled || !modules_.has(AD_PROVIDER)) {
        platform::Log::warning("ads.manager", "OrbelAdManager: this build has no " + AD_PROVIDER + " module; it is left out");
        failedModules_.insert(AD_PROVIDER);
        return;
    }
    // An exception from the maker ends here, so one badly configured provider does not keep the
    // others from being made.
    try {
        *field = modules_.create(AD_PROVIDER, ModuleContext{mainMonoThread, adHandler, currentDevice_, server.serverLoc});
    } catch (const std::exception& error) {
        platform::Log::error("ads.manager", "OrbelAdManager: the " + AD_PROVIDER + " module could not be made (" + error.what() +
                             "); serving without it");
        if (const std::string line = settingLineOf(error); !line.empty()) platform::Log::error("ads.manager", line);
        failedModules_.insert(AD_PROVIDER);
        return;
    }
    // A maker may return null. The provider is then neither enabled nor marked as failed, and a
    // later call tries it again.
    if (*field) enabledAds_.push_back(AD_PROVIDER);
}

bool OrbelAdManager::CheckIfAdsEnabled(const std::string& ENABLED_ADS) const {
    return std::find(enabledAds_.begin(), enabledAds_.end(), ENABLED_ADS) != enabledAds_.end();
}

// Asking for the source already forced lifts it, and another source replaces it: from none,
// toggling A, B and B again gives A, B and none.
void OrbelAdManager::ToggleAd(AdSource AD_SOURCE) { forceSource = AD_SOURCE == forceSource ? AdSource::none : AD_SOURCE; }

// The index is not checked: Banner, Interstitial and Reward must have the values 0, 1 and 2,
// matching the order in which the constructor fills slots_.
OrbelAdManager::AdSlot& OrbelAdManager::slotOf(AdType type) {
    return slots_[static_cast<std::size_t>(type)];
}

const OrbelAdManager::AdSlot& OrbelAdManager::slotOf(AdType type) const {
    return slots_[static_cast<std::size_t>(type)];
}

}  // namespace orbel
