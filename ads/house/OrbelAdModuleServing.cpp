// Serving: the seven iAdModule operations, the choice of the next banner and interstitial
// (the server's, else the module's own weighted choice), the views and their events.
#include <utility>
#include <vector>

#include "ads/core/CoroutineWithData.h"
#include "ads/house/LocalAdChoice.h"
#include "ads/house/OrbelAdModule.h"
#include "engine/scene/Component.h"
#include "engine/Engine.h"
#include "platform/Log.h"

namespace {

// Destroy leaves the unique_ptr set, so a non-null pointer does not prove that there is still a
// view; exists() has to be asked as well.
bool live(const std::unique_ptr<HouseAdView>& view) { return view && view->exists(); }

}  // namespace

// --- iAdModule ---

void OrbelAdModule::ShowBannerAd() {
    // A banner that was only hidden is switched on again with the same ad, so the ad chosen for
    // the next show is not used up.
    if (live(currentBannerObject)) {
        currentBannerObject->SetActive(true);
        return;
    }
    // One banner waits for its ad at a time, so a repeated request makes no second view.
    if (bannerShowPending_) return;
    // Set before the routine starts and cleared by ShowOrbelBanner once it has an ad, so it covers
    // the whole wait.
    bannerShowPending_ = true;
    mainMonoThread.engine().startRoutine(mainMonoThread, ShowOrbelBanner());
}

void OrbelAdModule::HideBannerAd() {
    if (live(currentBannerObject)) currentBannerObject->SetActive(false);
}

void OrbelAdModule::DestroyBannerAd() {
    // Once the view is gone, live() is false and the next ShowBannerAd makes a new view with the
    // next ad.
    if (live(currentBannerObject)) currentBannerObject->Destroy();
}

void OrbelAdModule::ShowInterstitialAd() {
    // The flag is up from the request until the hide, close or failure, so a request made while
    // one is waiting or on screen is ignored.
    if (shownInterstitial) return;
    shownInterstitial = true;
    mainMonoThread.engine().startRoutine(mainMonoThread, ShowOrbelIntersitital());
}

void OrbelAdModule::HideInterstitial() {
    // Clearing the flag also calls off a request that is still waiting for its ad:
    // ShowOrbelIntersitital tests it after the wait and then makes no view.
    shownInterstitial = false;
    if (live(currentInterstitialObject)) currentInterstitialObject->Destroy();
}

void OrbelAdModule::ShowRewardVideo() {
    platform::Log::error("ads.house", "Orbel Ad Module Error: Module has no Reward Videos");
    // The close is reported at once, without an ad id, so a request for a reward video still gets
    // its end.
    adHandler.OnRewardClosed(moduleId, std::nullopt);
}

void OrbelAdModule::HideRewardVideo() {
    platform::Log::error("ads.house", "Orbel Ad Module Error: Module cannot hide what it cannot show");
}

// --- Choosing the next ad ---

engine::Task<void> OrbelAdModule::FetchAndProcessBanner() { return FetchAndProcess(AdType::Banner); }

engine::Task<void> OrbelAdModule::FetchAndProcessInterstitial() { return FetchAndProcess(AdType::Interstitial); }

engine::Task<void> OrbelAdModule::FetchAndProcess(AdType type) {
    // ShowOrbelIntersitital watches this count through fetchPending to tell a slow fetch from one
    // that chose nothing. The count is lowered on the last line, so a co_return added in between
    // must lower it too, or a waiting request would never be given up.
    ++fetchesOf(type);
    CoroutineWithData<std::string> answer(mainMonoThread, server.DownloadString(servedAdsUri_, houseAdForm(type)));
    co_await answer.coroutine();
    const std::string text = answer.result().value_or("");
    std::string miss;
    if (isFailedAnswer(text)) {
        ProcessLocalOrbelAd(type);
        miss = listOf(type) ? "the ad server named none and no cached ad has a priority of 1 or more"
                            : "the ad server named none and there is no cached catalogue";
    } else if (std::optional<house::ServedEntry> served = house::parseServedAd(text, type)) {
        // The text is made before the entry is moved away, because it reads the entry's id. It is
        // used only if ProcessOrbelAd turns the ad down.
        miss = "the served ad \"" + served->id + "\" has no link or no still image";
        co_await ProcessOrbelAd(type, std::move(*served));
    } else {
        miss = "the ad server's answer could not be read";
    }
    // Only an interstitial fetch that leaves nothing chosen records its reason;
    // closeUnservedInterstitial puts it in its log line.
    if (type == AdType::Interstitial && !currentOrbelInterstitial) interstitialMiss_ = miss;
    --fetchesOf(type);
}

engine::Task<void> OrbelAdModule::ProcessOrbelAd(AdType adType, house::ServedEntry doc) {
    AdRecord cached;
    // When the catalogue already holds the served id, its record is shown with the pictures it
    // has, and nothing is downloaded.
    if (const std::optional<AdList>& list = listOf(adType)) {
        for (const AdRecord& record : *list) {
            if (record->Ad_Id == doc.id) {
                cached = record;
                break;
            }
        }
    }
    // This applies to a cached ad as well. The type's earlier choice, if there is one, stays in
    // place.
    if (doc.link.empty() || doc.bannerLocation.empty()) co_return;
    if (cached) {
        chosenOf(adType) = std::move(cached);
        views_->Prepare(chosenOf(adType));
        co_return;
    }
    // The choice is set only after both downloads end, so a show routine that polls it each frame
    // cannot pick up an ad whose pictures are still on the way.
    auto [still, sheet] = co_await downloadImages(doc.bannerLocation, doc.mobileLocation);
    // This record does not join the catalogue list, so its version and priority of 0 take no part
    // in a merge or a weighted choice.
    chosenOf(adType) = std::make_shared<OrbelLocalAd>(doc.id, doc.link, 0, 0, doc.width, doc.height, doc.delay,
                                                      std::move(still), std::move(sheet), doc.wifi);
    views_->Prepare(chosenOf(adType));
}

void OrbelAdModule::ProcessLocalOrbelAd(AdType ADTYPE) {
    if (ADTYPE != AdType::Banner && ADTYPE != AdType::Interstitial) return;
    const std::optional<AdList>& list = listOf(ADTYPE);
    // Without a catalogue, both the current choice and lastLocalChoice stay untouched.
    if (!list) return;
    std::vector<std::int32_t> priorities;
    priorities.reserve(list->size());
    // The weights are in list order, so the index that chooseWeighted returns can be used directly
    // on the list.
    for (const AdRecord& record : *list) priorities.push_back(record->Ad_Priority);
    const int roll = mainMonoThread.engine().random().range(0, house::priorityTotal(priorities));
    const std::optional<std::size_t> chosen = house::chooseWeighted(priorities, roll);
    if (!chosen) {
        platform::Log::error("ads.house", "No Ad Selected... Something went wrong");
        const std::string reason = "no fill: no cached house ad has a weight";
        platform::Log::warning("ads.house", "OrbelAds: " + OrbelDatabaseIds::memberName(ADTYPE) + " failed to load from OrbelAds: " +
                               reason);
        if (server.inspectorLog) server.inspectorLog->setReason(ADTYPE, reason);
    }
    // The draw is recorded even when it chose nothing; adId is then empty while made is still
    // true.
    lastLocalChoice.type = ADTYPE;
    lastLocalChoice.weights = priorities;
    lastLocalChoice.roll = roll;
    lastLocalChoice.adId = chosen ? (*list)[*chosen]->Ad_Id.value_or("") : std::string();
    lastLocalChoice.made = true;
    // A draw that chose nothing clears the type's earlier choice.
    chosenOf(ADTYPE) = chosen ? (*list)[*chosen] : nullptr;
    views_->Prepare(chosenOf(ADTYPE));
}

// --- Views ---

engine::Task<void> OrbelAdModule::ShowOrbelBanner() {
    while (!currentOrbelBanner) co_await engine::nextFrame();
    // From here a new ShowBannerAd may start a routine again; until now it would have made a
    // second one wait for the same ad.
    bannerShowPending_ = false;
    HouseBannerEvents events;
    // A click on the banner is reported as leaving the application. The callbacks hold a bare
    // this, which works because the module owns the view.
    events.OnBannerClicked = [this](const NullableText& id) { HandleBannerOnAdLeavingApplication(id); };
    events.OnBannerLoaded = [this](const NullableText& id) { HandleBannerOnAdLoaded(id); };
    events.OnBannerFailed = [this](const NullableText& id, const std::string& why) { HandleBannerOnAdFailed(id, why); };
    currentBannerObject = views_->CreateBanner(currentOrbelBanner, std::move(events));
    // An ad is used for one view. Clearing the choice makes the next show wait for the fetch
    // started below instead of repeating this ad.
    currentOrbelBanner = nullptr;
    mainMonoThread.engine().startRoutine(mainMonoThread, FetchAndProcessBanner());
}

engine::Task<void> OrbelAdModule::ShowOrbelIntersitital() {
    while (!currentOrbelInterstitial) {
        // Without a choice, waiting makes sense only while a fetch is running or start-up has yet
        // to start the first one; otherwise the request is closed as unserved.
        if (!fetchPending(AdType::Interstitial)) {
            closeUnservedInterstitial();
            co_return;
        }
        co_await engine::nextFrame();
    }
    // HideInterstitial may have cleared the flag during the wait, so it is tested again before a
    // view is made.
    if (shownInterstitial) {
        // An old view still on screen is destroyed before its pointer is replaced, since nothing
        // else here refers to it.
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
        // Lowered before the event, so a handler that asks for another interstitial straight away
        // is not ignored by ShowInterstitialAd.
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
    // The failed view is removed before the event goes out, so a later ShowBannerAd makes a new
    // view rather than switching this one on again.
    if (live(currentBannerObject)) currentBannerObject->Destroy();
    adHandler.OnBannerFailedToLoad(moduleId, message);
}

void OrbelAdModule::HandleOnInterstitialAdLoaded(const NullableText& AD_ID) {
    adHandler.OnInterstitialLoaded(moduleId, AD_ID);
}

void OrbelAdModule::HandleOnInterstitialAdOpened(const NullableText& AD_ID) {
    adHandler.OnInterstitialShown(moduleId, AD_ID);
}

void OrbelAdModule::HandleOnInterstitialAdClosed(const NullableText& AD_ID) {
    // The flag and the view are cleared before the manager hears of the close, so a new request
    // made from inside that event is accepted.
    shownInterstitial = false;
    if (live(currentInterstitialObject)) currentInterstitialObject->Destroy();
    adHandler.OnInterstitialClosed(moduleId, AD_ID);
}

void OrbelAdModule::HandleOnInterstitialAdLeavingApplication(const NullableText& AD_ID) {
    // One click gives two events, the click first and then the leaving of the app.
    adHandler.OnInterstitialClicked(moduleId, AD_ID);
    adHandler.OnInterstitialLeavingApp(moduleId, AD_ID);
}

void OrbelAdModule::HandleOnInterstitialAdFailed(const NullableText& AD_ID, const std::string& message) {
    // A view that cannot be built shows nothing, so it is closed at once: the game waits
    // for the close.
    platform::Log::warning("ads.house", "OrbelAdModule: the house interstitial \"" + AD_ID.value_or("") +
                           "\" cannot be shown: " + message);
    // State is cleared first here too, since either of the events below may lead to a new request.
    shownInterstitial = false;
    if (live(currentInterstitialObject)) currentInterstitialObject->Destroy();
    adHandler.OnInterstitialFailedToLoad(moduleId, AD_ID);
    // Never shown: closed with source none and no id, as an unserved request is (the
    // failed load before it names the ad).
    adHandler.OnInterstitialClosed(AdSource::none, std::nullopt);
}
