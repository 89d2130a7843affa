// Set-up, settings, cache files and the maker's app list.
#include "ads/house/OrbelAdModule.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

#include "ads/core/CoroutineWithData.h"
#include "ads/core/InvalidOperationError.h"
#include "ads/core/SettingsAsset.h"
#include "ads/storage/StorageError.h"
#include "ads/storage/TryCastMethod.h"
#include "engine/scene/Component.h"
#include "engine/Engine.h"
#include "platform/Log.h"
#include "platform/files/Paths.h"

namespace {

using OrbelDatabaseIds::Device;

const std::string kPrefix = "OrbelAdModule";

bool failedAnswer(const std::string& text) { return text.empty() || text.find("ERROR") != std::string::npos; }

OrbelAdModule::AdList toRecords(std::optional<std::vector<OrbelLocalAd>> ads) {
    OrbelAdModule::AdList records;
    records.reserve(ads->size());
    for (OrbelLocalAd& ad : *ads) records.push_back(std::make_shared<OrbelLocalAd>(std::move(ad)));
    return records;
}

}  // namespace

OrbelModuleSettings OrbelAdModule::LoadSettings(Device CURR_DEVICE) {
    return checkOrbelModuleSettings(kPrefix, loadOrbelModuleSettings(), CURR_DEVICE);
}

OrbelAdModule::OrbelAdModule(engine::Component& MONOTHREAD, OrbelAdHandlers& AD_HANDLER, Device CURRENT_DEVICE,
                             std::string TARGET_SERVER, std::shared_ptr<HouseAdViews> VIEWS)
    : server(MONOTHREAD.engine().http()),
      mainMonoThread(MONOTHREAD),
      adHandler(AD_HANDLER),
      views_(std::move(VIEWS)) {
    if (!views_) throw std::invalid_argument("OrbelAdModule: no house-ad views");
    server.inspectorLog = AD_HANDLER.inspectorLog();
    platform::Log::info("ads.house", "Orbel Ads Initilized");
    const OrbelModuleSettings settings = LoadSettings(CURRENT_DEVICE);
    server.serverLoc = std::move(TARGET_SERVER);
    device_ = OrbelDatabaseIds::memberName(CURRENT_DEVICE);
    appsUri_ = settings.AppListUri;
    adsUri_ = settings.GetLocalAdsUri;
    servedAdsUri_ = settings.ServeLocalAdsUri;
    if (const auto* id = OrbelModuleSettings::storeDevice(CURRENT_DEVICE)) appId_ = settings.*(id->appId);

    installedApps = loadCache<std::string>(listOfInstalledApps).value_or("");
    // Reserved: read when present, not used.
    (void)loadCache<std::string>(dbVersion);
    localApps = loadCache<std::vector<OrbelApps>>(localData);
    if (auto banners = loadCache<std::vector<OrbelLocalAd>>(localBannerData)) localBanners = toRecords(std::move(banners));
    if (auto interstitials = loadCache<std::vector<OrbelLocalAd>>(localInterstitialData)) {
        localInterstitials = toRecords(std::move(interstitials));
    }
    mainMonoThread.engine().startRoutine(mainMonoThread, InitilizeOrbelAds());
}

OrbelAdModule::~OrbelAdModule() {
    for (std::unique_ptr<HouseAdView>* view : {&currentBannerObject, &currentInterstitialObject}) {
        if (*view && (*view)->exists()) (*view)->Destroy();
    }
}

template <class T>
std::optional<T> OrbelAdModule::loadCache(const std::string& file) const {
    std::optional<CacheObject> object;
    try {
        object = dataManager.LoadObject(file, localFolder);
    } catch (const StorageError& error) {
        platform::Log::warning("ads.house", "OrbelAdModule: cannot read the cache file " + std::string(error.what()) +
                               "; starting without it (the next good download replaces it)");
        return std::nullopt;
    }
    if (!object) return std::nullopt;
    std::optional<T> result;
    if (!TryCastMethod::TryCast(std::move(object), result)) {
        platform::Log::warning("ads.house", "OrbelAdModule: the cache file " +
                               (platform::persistentDataPath() / localFolder / file).string() +
                               " holds another kind of object; starting without it");
        return std::nullopt;
    }
    return result;
}

void OrbelAdModule::saveCache(const CacheObject& data, const std::string& file) const {
    auto failed = [](const StorageError& error) {
        platform::Log::error("ads.house", "OrbelAdModule: cannot save the cache file " + std::string(error.what()));
    };
    try {
        dataManager.SaveObject(mainMonoThread.engine().fileWrites(), data, file, localFolder, failed);
    } catch (const StorageError& error) {
        failed(error);
    }
}

engine::Task<void> OrbelAdModule::InitilizeOrbelAds() {
    co_await DownloadAppList();
    const std::string csv = GetAllInstalledAppsCSV();
    if (csv != installedApps) {
        installedApps = csv;
        saveCache(csv, listOfInstalledApps);
    }
    engine::Engine& engine = mainMonoThread.engine();
    engine.startRoutine(mainMonoThread, DownloadBannerAds());
    engine.startRoutine(mainMonoThread, DownloadInterstitialAds());
    engine.startRoutine(mainMonoThread, FetchAndProcessBanner());
    engine.startRoutine(mainMonoThread, FetchAndProcessInterstitial());
    startUpPending_ = false;
}

engine::Task<void> OrbelAdModule::DownloadAppList() {
    platform::FormFields form = {{"App", appId_}, {"Device", device_}, {"List_Of_Apps", installedApps}};
    CoroutineWithData<std::string> answer(mainMonoThread, server.DownloadString(appsUri_, std::move(form)));
    co_await answer.coroutine();
    const std::string text = answer.result().value_or("");
    if (failedAnswer(text)) co_return;
    std::optional<house::AppListAnswer> apps = house::parseAppList(text);
    if (!apps) co_return;
    co_await ProcessApps(std::move(*apps));
}

engine::Task<void> OrbelAdModule::ProcessApps(house::AppListAnswer DOC) {
    if (!localApps) localApps.emplace();
    std::vector<std::string> visibleApps = DOC.keptIds;
    bool changed = false;
    // Entries are looked up again after every download: the list is a plain vector.
    const auto entryOf = [this](const std::string& adId) -> OrbelApps* {
        for (OrbelApps& app : *localApps) {
            if (app.adId == adId) return &app;
        }
        return nullptr;
    };
    for (house::AppEntry& app : DOC.entries) {
        visibleApps.push_back(app.adId);
        const OrbelApps* cached = entryOf(app.adId);
        if (cached == nullptr) {
            NullableBytes icon = co_await downloadImage(app.icon);
            localApps->emplace_back(app.adId, app.appId, app.iconVersion, std::move(icon));
            changed = true;
        } else if (cached->iconVersion != app.iconVersion) {
            NullableBytes icon = co_await downloadImage(app.icon);
            if (OrbelApps* entry = entryOf(app.adId)) {
                entry->iconVersion = app.iconVersion;
                entry->appIcon = std::move(icon);
            }
            changed = true;
        }
    }
    std::erase_if(*localApps, [&](const OrbelApps& app) {
        return std::find(visibleApps.begin(), visibleApps.end(), app.adId.value_or("")) == visibleApps.end();
    });
    if (changed) saveCache(*localApps, localData);
}

std::string OrbelAdModule::GetAllInstalledAppsCSV() {
    if (!localApps) return "";
    std::string csv;
    for (OrbelApps& app : *localApps) {
        app.isInstalled = appCheck.CheckInstalledApp(app.appId.value_or(""));
        if (!app.isInstalled) continue;
        if (!csv.empty()) csv += ",";
        csv += app.appId.value_or("");
    }
    return csv;
}

engine::Task<NullableBytes> OrbelAdModule::downloadImage(std::string location) {
    CoroutineWithData<NullableBytes> image(mainMonoThread, server.DownloadData(std::move(location)));
    co_await image.coroutine();
    co_return image.result() ? *image.result() : std::nullopt;
}

engine::Task<std::pair<NullableBytes, NullableBytes>> OrbelAdModule::downloadImages(std::string still,
                                                                                     std::string sheet) {
    CoroutineWithData<NullableBytes> stillImage(mainMonoThread, server.DownloadData(std::move(still)));
    CoroutineWithData<NullableBytes> sheetImage(mainMonoThread, server.DownloadData(std::move(sheet)));
    co_await stillImage.coroutine();
    co_await sheetImage.coroutine();
    co_return std::pair<NullableBytes, NullableBytes>(stillImage.result() ? *stillImage.result() : std::nullopt,
                                                      sheetImage.result() ? *sheetImage.result() : std::nullopt);
}

platform::FormFields OrbelAdModule::houseAdForm(AdType type) const {
    return {{"App", appId_},
            {"Ad_Type", OrbelDatabaseIds::valueText(type)},
            {"Device", device_},
            {"List_Of_Apps", installedApps}};
}

std::optional<OrbelAdModule::AdList>& OrbelAdModule::listOf(AdType type) {
    return type == AdType::Interstitial ? localInterstitials : localBanners;
}

OrbelAdModule::AdRecord& OrbelAdModule::chosenOf(AdType type) {
    return type == AdType::Interstitial ? currentOrbelInterstitial : currentOrbelBanner;
}

const std::string& OrbelAdModule::cacheFileOf(AdType type) const {
    return type == AdType::Interstitial ? localInterstitialData : localBannerData;
}

int& OrbelAdModule::fetchesOf(AdType type) {
    return type == AdType::Interstitial ? interstitialFetches_ : bannerFetches_;
}

bool OrbelAdModule::fetchPending(AdType type) { return startUpPending_ || fetchesOf(type) > 0; }

bool OrbelAdModule::isFailedAnswer(const std::string& text) { return failedAnswer(text); }
