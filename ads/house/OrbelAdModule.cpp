/*
 * Keeps one house ad of each type chosen ahead of its show. The constructor loads the cached lists
 * and starts a routine that refreshes the app list, then the two catalogues and the first choice
 * of each type. A choice, named by the server or drawn from the catalogue, waits in
 * currentOrbelBanner or currentOrbelInterstitial until a show routine hands it to a view, empties
 * the slot and starts the next fetch. View events go on to adHandler. The routines share these
 * fields, which can change while one is suspended.
 */
#include "ads/house/OrbelAdModule.h"

#include <algorithm>
#include <stdexcept>
#include <utility>
#include <vector>

#include "ads/core/CoroutineWithData.h"
#include "ads/core/InvalidOperationError.h"
#include "ads/core/SettingsAsset.h"
#include "ads/house/LocalAdChoice.h"
#include "ads/storage/StorageError.h"
#include "ads/storage/TryCastMethod.h"
#include "engine/scene/Component.h"
#include "engine/Engine.h"
#include "platform/Log.h"
#include "platform/files/Paths.h"

namespace orbel {

namespace {

using OrbelDatabaseIds::Device;

const std::string kPrefix = "OrbelAdModule";

// Callers turn a missing answer into empty text, so this one test covers both a failed request and
// an answer that carries an error.
bool failedAnswer(const std::string& text) { return text.empty() || text.find("ERROR") != std::string::npos; }

// A pointer that is set is not enough: the view behind it may already have been destroyed while
// the module still holds the pointer.
bool live(const std::unique_ptr<HouseAdView>& view) { return view && view->exists(); }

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
    // A device with no store entry leaves appId_ as it was, and the requests are sent with that
    // value.
    if (const auto* id = OrbelModuleSettings::storeDevice(CURRENT_DEVICE)) appId_ = settings.*(id->appId);

    // The list saved by an earlier run goes out with the app list request; InitilizeOrbelAds
    // replaces it before the ad requests are made.
    installedApps = loadCache<std::string>(listOfInstalledApps).value_or("");
    // Reserved: read when present, not used.
    (void)loadCache<std::string>(dbVersion);
    localApps = loadCache<std::vector<OrbelApps>>(localData);
    for (AdType type : {AdType::Banner, AdType::Interstitial}) {
        if (auto ads = loadCache<std::vector<OrbelLocalAd>>(cacheFileOf(type))) catalogue.adopt(type, std::move(*ads));
    }
    // An ad chosen for the next show goes on with its entry's new version.
    catalogue.replaced = [this](const AdRecord& old, const AdRecord& fresh) {
        for (AdType type : {AdType::Banner, AdType::Interstitial}) {
            // Compares pointers, so only a record still waiting in its slot is swapped. One
            // already handed to a view has left the slot and is not touched.
            if (chosenOf(type) != old) continue;
            chosenOf(type) = fresh;
            views_->Prepare(fresh);
        }
    };
    // Started last, since the routine uses the addresses, ids, caches and callback set up above.
    mainMonoThread.engine().startRoutine(mainMonoThread, InitilizeOrbelAds());
}

OrbelAdModule::~OrbelAdModule() {
    // The views' events capture this module, so views that still exist are destroyed before it
    // goes.
    for (std::unique_ptr<HouseAdView>* view : {&currentBannerObject, &currentInterstitialObject}) {
        if (*view && (*view)->exists()) (*view)->Destroy();
    }
}

// Gives nothing in three cases: no stored object, which is silent, and a read error or an object
// of another type, which are each logged as a warning. None of them stops start-up.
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

// Takes the data by value, so the caller's list can go on changing while the copy is handed to the
// engine's file writes. A failed save is only logged; the list in memory stays in use.
template <class Data>
void OrbelAdModule::saveCache(Data data, const std::string& file) const {
    // Captures nothing, so it does not depend on the module still existing when a write reports
    // its failure.
    auto failed = [](const StorageError& error) {
        platform::Log::error("ads.house", "OrbelAdModule: cannot save the cache file " + std::string(error.what()));
    };
    dataManager.SaveObject(mainMonoThread.engine().fileWrites(), std::move(data), file, localFolder, failed);
}

engine::Task<void> OrbelAdModule::InitilizeOrbelAds() {
    // Has to finish first: the CSV below is built from the refreshed app list, and the ad requests
    // that follow send that CSV.
    co_await DownloadAppList();
    const std::string csv = GetAllInstalledAppsCSV();
    // The comparison is of text, so the file is written only when the CSV differs from the one
    // last stored.
    if (csv != installedApps) {
        installedApps = csv;
        saveCache(csv, listOfInstalledApps);
    }
    engine::Engine& engine = mainMonoThread.engine();
    engine.startRoutine(mainMonoThread, DownloadBannerAds());
    engine.startRoutine(mainMonoThread, DownloadInterstitialAds());
    // The first choices do not wait for the catalogue downloads, so they may draw on the cached
    // catalogue. If a download then brings a new version of the chosen ad, catalogue.replaced
    // swaps it in.
    engine.startRoutine(mainMonoThread, FetchAndProcessBanner());
    engine.startRoutine(mainMonoThread, FetchAndProcessInterstitial());
    // Until this point fetchPending() is true, so an interstitial requested during start-up waits
    // instead of being reported closed.
    startUpPending_ = false;
}

engine::Task<void> OrbelAdModule::DownloadAppList() {
    platform::FormFields form = {{"App", appId_}, {"Device", device_}, {"List_Of_Apps", installedApps}};
    CoroutineWithData<std::string> answer(mainMonoThread, server.DownloadString(appsUri_, std::move(form)));
    co_await answer.coroutine();
    const std::string text = answer.result().value_or("");
    // A failed or unreadable answer leaves the cached app list as it is.
    if (failedAnswer(text)) co_return;
    std::optional<house::AppListAnswer> apps = house::parseAppList(text);
    if (!apps) co_return;
    co_await ProcessApps(std::move(*apps));
}

// Brings localApps in line with the server's answer. DOC is taken by value because the routine
// suspends during icon downloads and needs the entries to live in its own frame.
engine::Task<void> OrbelAdModule::ProcessApps(house::AppListAnswer DOC) {
    if (!localApps) localApps.emplace();
    // Collects every id that may stay: the ones the answer merely keeps and the ones it describes
    // in full. Cached apps outside this list are erased at the end.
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
            // Covers new apps as well as new icon versions; an entry whose iconVersion matches
            // costs no download.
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

// Also refreshes isInstalled on each entry. The ids follow the order of localApps and are joined
// by commas without a trailing one; with no app list the result is empty.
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
    // Two levels of absence become one: a routine that gave no result and a download that gave
    // null bytes both come back as null.
    co_return image.takeResult().value_or(std::nullopt);
}

engine::Task<std::pair<NullableBytes, NullableBytes>> OrbelAdModule::downloadImages(std::string still,
                                                                                     std::string sheet) {
    // Both downloads are set up before either is awaited, so they overlap and the wait is about as
    // long as the slower one. The pair holds the still image first and the sheet second.
    CoroutineWithData<NullableBytes> stillImage(mainMonoThread, server.DownloadData(std::move(still)));
    CoroutineWithData<NullableBytes> sheetImage(mainMonoThread, server.DownloadData(std::move(sheet)));
    co_await stillImage.coroutine();
    co_await sheetImage.coroutine();
    co_return std::pair<NullableBytes, NullableBytes>(stillImage.takeResult().value_or(std::nullopt),
                                                      sheetImage.takeResult().value_or(std::nullopt));
}

// --- Catalogues ---

engine::Task<void> OrbelAdModule::DownloadBannerAds() { return DownloadLocalAds(AdType::Banner); }

engine::Task<void> OrbelAdModule::DownloadInterstitialAds() { return DownloadLocalAds(AdType::Interstitial); }

// Refreshes one type's catalogue. A failed or unreadable answer returns early, so the list from
// the cache or an earlier download stays in use.
engine::Task<void> OrbelAdModule::DownloadLocalAds(AdType type) {
    CoroutineWithData<std::string> answer(mainMonoThread, server.DownloadString(adsUri_, houseAdForm(type)));
    co_await answer.coroutine();
    const std::string text = answer.result().value_or("");
    if (isFailedAnswer(text)) {
        platform::Log::warning("ads.house", "Download Local Banner Error\n" + text);
        co_return;
    }
    std::optional<house::CatalogueAnswer> ads = house::parseCatalogue(text, type);
    if (!ads) co_return;
    co_await ProcessLocalAds(type, std::move(*ads));
}

engine::Task<void> OrbelAdModule::ProcessLocalAds(AdType adType, house::CatalogueAnswer LoadedAd) {
    // Lets the catalogue ask for pictures without knowing the server. It lives in this routine's
    // frame, which lasts until the awaited merge is over.
    const auto fetch = [this](std::string still, std::string sheet) {
        return downloadImages(std::move(still), std::move(sheet));
    };
    // The cache file is written only when the merge returns true.
    if (co_await catalogue.merge(adType, std::move(LoadedAd), fetch, server.imageLimits.maxBodyBytes)) {
        saveCache(catalogue.stored(adType), cacheFileOf(adType));
    }
}

// --- iAdModule ---

void OrbelAdModule::ShowBannerAd() {
    // A hidden banner is shown again with the same ad, without using up the next choice.
    if (live(currentBannerObject)) {
        currentBannerObject->SetActive(true);
        return;
    }
    // One banner waits for its ad at a time, so a repeated request makes no second view.
    if (bannerShowPending_) return;
    // Raised before the routine starts and lowered in ShowOrbelBanner once an ad has arrived.
    bannerShowPending_ = true;
    mainMonoThread.engine().startRoutine(mainMonoThread, ShowOrbelBanner());
}

void OrbelAdModule::HideBannerAd() {
    // The view is only switched off, so ShowBannerAd can bring it back.
    if (live(currentBannerObject)) currentBannerObject->SetActive(false);
}

void OrbelAdModule::DestroyBannerAd() {
    // The pointer is kept, but live() is false for a destroyed view, so the next ShowBannerAd
    // builds a new one.
    if (live(currentBannerObject)) currentBannerObject->Destroy();
}

void OrbelAdModule::ShowInterstitialAd() {
    // The flag is true from the request until the close, so it covers the wait for an ad as well
    // as the time on screen. Requests made in between are ignored.
    if (shownInterstitial) return;
    shownInterstitial = true;
    mainMonoThread.engine().startRoutine(mainMonoThread, ShowOrbelIntersitital());
}

void OrbelAdModule::HideInterstitial() {
    // This also calls off a request still waiting for its ad: ShowOrbelIntersitital tests the flag
    // before it builds a view.
    shownInterstitial = false;
    if (live(currentInterstitialObject)) currentInterstitialObject->Destroy();
}

void OrbelAdModule::ShowRewardVideo() {
    platform::Log::error("ads.house", "Orbel Ad Module Error: Module has no Reward Videos");
    // Reported closed at once, without an ad id, so a caller waiting for the end of the video can
    // go on.
    adHandler.OnRewardClosed(moduleId, std::nullopt);
}

void OrbelAdModule::HideRewardVideo() {
    platform::Log::error("ads.house", "Orbel Ad Module Error: Module cannot hide what it cannot show");
}

// --- Choosing the next ad ---

engine::Task<void> OrbelAdModule::FetchAndProcessBanner() { return FetchAndProcess(AdType::Banner); }

engine::Task<void> OrbelAdModule::FetchAndProcessInterstitial() { return FetchAndProcess(AdType::Interstitial); }

engine::Task<void> OrbelAdModule::FetchAndProcess(AdType type) {
    // A count and not a flag, because each show starts another fetch and fetches of one type can
    // overlap. ShowOrbelIntersitital gives up only when it is back to 0.
    ++fetchesOf(type);
    CoroutineWithData<std::string> answer(mainMonoThread, server.DownloadString(servedAdsUri_, houseAdForm(type)));
    co_await answer.coroutine();
    const std::string text = answer.result().value_or("");
    std::string miss;
    if (isFailedAnswer(text)) {
        // With no ad named by the server, the choice falls to a weighted draw from the catalogue.
        // The reason is prepared here either way and used only if the slot is still empty below.
        ProcessLocalOrbelAd(type);
        miss = catalogue.list(type) ? "the ad server named none and no cached ad has a priority of 1 or more"
                            : "the ad server named none and there is no cached catalogue";
    } else if (std::optional<house::ServedEntry> served = house::parseServedAd(text, type)) {
        // Written before the entry is moved away in the next call, since it reads the id.
        miss = "the served ad \"" + served->id + "\" has no link or no still image";
        co_await ProcessOrbelAd(type, std::move(*served));
    } else {
        miss = "the ad server's answer could not be read";
    }
    // An earlier choice may still be waiting in the slot, and then this fetch missed nothing. The
    // reason is stored before the count falls, because closeUnservedInterstitial puts it in its
    // warning.
    if (type == AdType::Interstitial && !currentOrbelInterstitial) interstitialMiss_ = miss;
    --fetchesOf(type);
}

engine::Task<void> OrbelAdModule::ProcessOrbelAd(AdType adType, house::ServedEntry doc) {
    AdRecord cached = catalogue.find(adType, doc.id);
    // Applies to cached ads too: an answer without a link or a still image chooses nothing and
    // leaves the slot as it was.
    if (doc.link.empty() || doc.bannerLocation.empty()) co_return;
    // A record with the same id in the catalogue already has its pictures, so it is used as it
    // stands and nothing is downloaded.
    if (cached) {
        chosenOf(adType) = std::move(cached);
        views_->Prepare(chosenOf(adType));
        co_return;
    }
    // The slot is filled only after both downloads end, so a show routine polling it never sees a
    // half-made record. The new record is not added to the catalogue; only the slot refers to it
    // from here.
    auto [still, sheet] = co_await downloadImages(doc.bannerLocation, doc.mobileLocation);
    chosenOf(adType) = std::make_shared<OrbelLocalAd>(doc.id, doc.link, 0, 0, doc.width, doc.height, doc.delay.stored(),
                                                      std::move(still), std::move(sheet), doc.wifi);
    views_->Prepare(chosenOf(adType));
}

void OrbelAdModule::ProcessLocalOrbelAd(AdType ADTYPE) {
    if (ADTYPE != AdType::Banner && ADTYPE != AdType::Interstitial) return;
    const std::optional<AdList>& list = catalogue.list(ADTYPE);
    if (!list) return;
    // Holds one entry for each record in list order, ineligible ones included, so the chosen index
    // is valid for the list as well.
    std::vector<std::int32_t> priorities;
    priorities.reserve(list->size());
    for (const AdRecord& record : *list) priorities.push_back(record->Ad_Priority);
    // Priorities 3, 0 and 5 give a roll from 0 to 8: 0 to 3 picks the first record and 4 to 8 the
    // third.
    const int roll = mainMonoThread.engine().random().range(0, house::priorityTotal(priorities));
    const std::optional<std::size_t> chosen = house::chooseWeighted(priorities, roll);
    // Reached, for example, when the list is empty or every priority in it is below 1.
    if (!chosen) {
        platform::Log::error("ads.house", "No Ad Selected... Something went wrong");
        const std::string reason = "no fill: no cached house ad has a weight";
        platform::Log::warning("ads.house", "OrbelAds: " + OrbelDatabaseIds::memberName(ADTYPE) + " failed to load from OrbelAds: " +
                               reason);
        if (server.inspectorLog) server.inspectorLog->setReason(ADTYPE, reason);
    }
    // The draw is recorded even when it chose nothing; adId is then empty.
    lastLocalChoice.type = ADTYPE;
    lastLocalChoice.weights = priorities;
    lastLocalChoice.roll = roll;
    lastLocalChoice.adId = chosen ? (*list)[*chosen]->Ad_Id.value_or("") : std::string();
    lastLocalChoice.made = true;
    // A draw without a result clears the slot, including any earlier choice still waiting there.
    chosenOf(ADTYPE) = chosen ? (*list)[*chosen] : nullptr;
    views_->Prepare(chosenOf(ADTYPE));
}

// --- Views ---

engine::Task<void> OrbelAdModule::ShowOrbelBanner() {
    while (!currentOrbelBanner) co_await engine::nextFrame();
    // Lowered only now that an ad is there, so requests made during the wait above did not start a
    // second routine.
    bannerShowPending_ = false;
    HouseBannerEvents events;
    // A click on the banner is reported as leaving the application, through OnBannerLeavingApp.
    events.OnBannerClicked = [this](const NullableText& id) { HandleBannerOnAdLeavingApplication(id); };
    events.OnBannerLoaded = [this](const NullableText& id) { HandleBannerOnAdLoaded(id); };
    events.OnBannerFailed = [this](const NullableText& id, const std::string& why) { HandleBannerOnAdFailed(id, why); };
    currentBannerObject = views_->CreateBanner(currentOrbelBanner, std::move(events));
    // Emptied so that the next show waits for a new ad, which the fetch started below looks for
    // straight away.
    currentOrbelBanner = nullptr;
    mainMonoThread.engine().startRoutine(mainMonoThread, FetchAndProcessBanner());
}

engine::Task<void> OrbelAdModule::ShowOrbelIntersitital() {
    while (!currentOrbelInterstitial) {
        // With the slot empty and no fetch under way, nothing is left that would fill it, so
        // waiting on would never end. Tested again on every frame.
        if (!fetchPending(AdType::Interstitial)) {
            closeUnservedInterstitial();
            co_return;
        }
        co_await engine::nextFrame();
    }
    // HideInterstitial may have cleared the flag during the wait. No view is built then, and the
    // chosen ad stays in its slot.
    if (shownInterstitial) {
        // The pointer is about to be overwritten, so a view that still exists is removed first.
        if (live(currentInterstitialObject)) currentInterstitialObject->Destroy();
        HouseInterstitialEvents events;
        events.OnIntClicked = [this](const NullableText& id) { HandleOnInterstitialAdLeavingApplication(id); };
        events.OnIntClosed = [this](const NullableText& id) { HandleOnInterstitialAdClosed(id); };
        events.OnIntShown = [this](const NullableText& id) { HandleOnInterstitialAdOpened(id); };
        events.OnIntFailed = [this](const NullableText& id, const std::string& why) {
            HandleOnInterstitialAdFailed(id, why);
        };
        currentInterstitialObject = views_->CreateInterstitial(currentOrbelInterstitial, std::move(events));
        currentOrbelInterstitial = nullptr;
    }
    mainMonoThread.engine().startRoutine(mainMonoThread, FetchAndProcessInterstitial());
}

void OrbelAdModule::closeUnservedInterstitial() {
    // Nothing else would ever close it, and the game waits for the close to go on.
    if (shownInterstitial) {
        platform::Log::warning("ads.house", "OrbelAdModule: no house interstitial to show (" + interstitialMiss_ +
                               "): reported closed");
        // Cleared before the handler is told, so a new request made from within that callback is
        // not ignored.
        shownInterstitial = false;
        // Source none, as the manager reports an unserved request: the server counts a
        // house close only after a house show.
        adHandler.OnInterstitialClosed(AdSource::none, std::nullopt);
    }
    // A later request may find one.
    mainMonoThread.engine().startRoutine(mainMonoThread, FetchAndProcessInterstitial());
}

// --- View events ---

void OrbelAdModule::HandleBannerOnAdLoaded(const NullableText& AD_ID) { adHandler.OnBannerLoaded(moduleId, AD_ID); }

void OrbelAdModule::HandleBannerOnAdOpened(const NullableText& AD_ID) { adHandler.OnBannerClicked(moduleId, AD_ID); }

void OrbelAdModule::HandleBannerOnAdLeavingApplication(const NullableText& AD_ID) {
    adHandler.OnBannerLeavingApp(moduleId, AD_ID);
}

void OrbelAdModule::HandleBannerOnAdFailed(const NullableText& AD_ID, const std::string& message) {
    platform::Log::warning("ads.house", "OrbelAdModule: the house banner \"" + AD_ID.value_or("") + "\" cannot be shown: " + message);
    // Destroyed before the report, so a ShowBannerAd made in response finds no live view and
    // starts a new one.
    if (live(currentBannerObject)) currentBannerObject->Destroy();
    adHandler.OnBannerFailedToLoad(moduleId, message);
}

void OrbelAdModule::HandleOnInterstitialAdLoaded(const NullableText& AD_ID) {
    adHandler.OnInterstitialLoaded(moduleId, AD_ID);
}

void OrbelAdModule::HandleOnInterstitialAdOpened(const NullableText& AD_ID) {
    adHandler.OnInterstitialShown(moduleId, AD_ID);
}

// Resets the state first and reports last, which lets the handler ask for the next interstitial
// from inside the callback.
void OrbelAdModule::HandleOnInterstitialAdClosed(const NullableText& AD_ID) {
    shownInterstitial = false;
    if (live(currentInterstitialObject)) currentInterstitialObject->Destroy();
    adHandler.OnInterstitialClosed(moduleId, AD_ID);
}

// One click gives two reports, always in this order: the click, then leaving the application.
void OrbelAdModule::HandleOnInterstitialAdLeavingApplication(const NullableText& AD_ID) {
    adHandler.OnInterstitialClicked(moduleId, AD_ID);
    adHandler.OnInterstitialLeavingApp(moduleId, AD_ID);
}

void OrbelAdModule::HandleOnInterstitialAdFailed(const NullableText& AD_ID, const std::string& message) {
    // A view that cannot be built shows nothing, so it is closed at once: the game waits
    // for the close.
    platform::Log::warning("ads.house", "OrbelAdModule: the house interstitial \"" + AD_ID.value_or("") +
                           "\" cannot be shown: " + message);
    // As for an ordinary close, the flag and the view are cleared before either report. The
    // failure goes out before the close.
    shownInterstitial = false;
    if (live(currentInterstitialObject)) currentInterstitialObject->Destroy();
    adHandler.OnInterstitialFailedToLoad(moduleId, AD_ID);
    // Never shown: closed with source none and no id, as an unserved request is (the
    // failed load before it names the ad).
    adHandler.OnInterstitialClosed(AdSource::none, std::nullopt);
}

// --- Helpers ---

platform::FormFields OrbelAdModule::houseAdForm(AdType type) const {
    // The catalogue request and the served-ad request send these same fields. The app list is the
    // CSV held at the time of the call, so it reflects the latest check.
    return {{"App", appId_},
            {"Ad_Type", OrbelDatabaseIds::valueText(type)},
            {"Device", device_},
            {"List_Of_Apps", installedApps}};
}

// Returns a reference, so callers both read the slot and assign to it. Any type other than
// Interstitial maps to the banner slot, as in the two helpers below.
OrbelAdModule::AdRecord& OrbelAdModule::chosenOf(AdType type) {
    return type == AdType::Interstitial ? currentOrbelInterstitial : currentOrbelBanner;
}

const std::string& OrbelAdModule::cacheFileOf(AdType type) const {
    return type == AdType::Interstitial ? localInterstitialData : localBannerData;
}

int& OrbelAdModule::fetchesOf(AdType type) {
    return type == AdType::Interstitial ? interstitialFetches_ : bannerFetches_;
}

// Start-up counts as pending because the first fetches are started only at its end; the count
// alone would still be 0.
bool OrbelAdModule::fetchPending(AdType type) { return startUpPending_ || fetchesOf(type) > 0; }

bool OrbelAdModule::isFailedAnswer(const std::string& text) { return failedAnswer(text); }

}  // namespace orbel
