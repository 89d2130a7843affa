/*
 * Turns an ad callback into three steps in a fixed order: a record in the inspector log, a raise
 * of the event on the callback object, and a report routine started on the host component. The
 * public handlers choose the event, the ad type and the action; handle, handleShown and handlePaid
 * carry out the steps, and OnRewardGiveReward does so itself because its event has arguments. The
 * app id and the server address that the reports use are settled in the constructor.
 */
#include "ads/core/OrbelAdHandlers.h"

#include <utility>

#include "ads/core/InvalidOperationError.h"
#include "ads/core/SettingsAsset.h"
#include "engine/scene/Component.h"
#include "engine/Engine.h"
#include "platform/Log.h"

namespace orbel {

namespace {

using OrbelDatabaseIds::AdAction;
using OrbelDatabaseIds::AdType;
using OrbelDatabaseIds::Device;

// The owner name that starts a configuration error's message, as in "OrbelAdHandler ERROR 00:
// ...".
const std::string kPrefix = "OrbelAdHandler";

}  // namespace

OrbelModuleSettings OrbelAdHandlers::LoadSettings(Device CURR_DEVICE) {
    return checkOrbelModuleSettings(kPrefix, loadOrbelModuleSettings(), CURR_DEVICE);
}

OrbelAdHandlers::OrbelAdHandlers(OrbelAdEvents& CALL_BACK, engine::Component& MAIN_THREAD, Device CURR_DEVICE,
                                 const AdServerConfig& SERVER)
    : reporting_(MAIN_THREAD.engine().http()),
      inspectorLog_(std::make_shared<AdInspectorLog>(MAIN_THREAD.engine().clock())),
      mainThread_(&MAIN_THREAD), adsCallBack_(&CALL_BACK) {
    // A missing asset or app id throws here, so no router exists without having passed the check.
    // The override is applied before the addresses are read below; otherwise reports would go to
    // the asset's own server.
    const OrbelModuleSettings settings = SERVER.appliedTo(LoadSettings(CURR_DEVICE));
    reporting_.ServerLoc = settings.TargetServer;
    Device device = CURR_DEVICE;
    // Development has no store of its own: it takes the app id of the device named by DevTarget,
    // but reports to DevServer. With DevTarget set to Google, for instance, reports carry Google's
    // app id and go to the development address.
    if (device == Device::Development) {
        device = settings.DevTarget;
        reporting_.ServerLoc = settings.DevServer;
    }
    // The entry holds a pointer to the settings field with this device's app id. For a device
    // without an entry the pointer is null and appId_ stays empty.
    if (const auto* id = OrbelModuleSettings::storeDevice(device)) appId_ = settings.*(id->appId);
}

// Returns without waiting for the transfer. SubmitAdReport is not a coroutine itself: it builds
// the whole request during this call, and the routine then owns it, so nothing the routine needs
// later is kept in this router. A missing id or message is sent as empty text.
void OrbelAdHandlers::report(AdSource MODULE, AdType type, AdAction action, Id adId, Id message) {
    mainThread_->engine().startRoutine(*mainThread_, reporting_.SubmitAdReport(appId_, MODULE, type, action,
                                                                               std::move(adId), std::move(message)));
}

void OrbelAdHandlers::note(AdType type, AdAction action, AdSource MODULE, const Id& argument) {
    const std::string name = OrbelDatabaseIds::memberName(action);
    inspectorLog_->recordEvent(type, name.c_str(), MODULE, argument.value_or(""));
    // Just a failed load goes on to the warning; a reward video that failed to show ends here with
    // its log record.
    if (action != AdAction::FailedToLoad) return;
    // The reason is whatever text the handler received. A text that is present but empty is
    // printed as it stands; the fallback is for an absent one.
    const std::string reason = argument.value_or("no reason given");
    platform::Log::warning("ads", "OrbelAds: " + OrbelDatabaseIds::memberName(type) + " failed to load from " +
                           OrbelDatabaseIds::memberName(MODULE) + ": " + reason);
}

// The order counts: subscribers run inside raise, so the log already holds the event when they
// look at it, and the report starts after they return. The two texts are moved in the last step
// because note still has to read them.
void OrbelAdHandlers::handle(Event event, AdSource MODULE, AdType type, AdAction action, Id adId, Id message) {
    // The log has room for one argument, so a message takes precedence over the id: a banner that
    // failed with "no fill" is logged with that text, and an ad that loaded is logged with its id.
    note(type, action, MODULE, message ? message : adId);
    (adsCallBack_->*event).raise();
    report(MODULE, type, action, std::move(adId), std::move(message));
}

// The banner is hidden before the event is raised, so a subscriber to the shown event finds it
// already gone. This happens even if the callback object then doesn't pass the event on.
void OrbelAdHandlers::handleShown(Event event, AdSource MODULE, AdType type, Id adId) {
    adsCallBack_->HideBanner();
    handle(event, MODULE, type, AdAction::Shown, std::move(adId));
}

// Doesn't go through handle, which would log the message in place of the ad id. The log gets the
// id, while the report gets both the id and the amount.
void OrbelAdHandlers::handlePaid(Event event, AdSource MODULE, AdType type, std::int64_t AMOUNT,
                                 const std::string& CURR, Id adId) {
    note(type, AdAction::Paid, MODULE, adId);
    (adsCallBack_->*event).raise();
    // The amount is written as received, without scaling: 1500 with "USD" becomes "Paid: 1500
    // USD".
    report(MODULE, type, AdAction::Paid, std::move(adId), "Paid: " + std::to_string(AMOUNT) + " " + CURR);
}

// --- Banner ---

void OrbelAdHandlers::OnBannerShown(AdSource MODULE, Id Ad_Id) {
    handle(&OrbelAdEvents::OnBannerShown, MODULE, AdType::Banner, AdAction::Shown, std::move(Ad_Id));
}
// Shares the closed event with OnBannerClosed, as there is no event for hiding. The log and the
// report still say Hidden, so the two can be told apart there but not by a subscriber.
void OrbelAdHandlers::OnBannerHidden(AdSource MODULE, Id Ad_Id) {
    handle(&OrbelAdEvents::OnBannerClosed, MODULE, AdType::Banner, AdAction::Hidden, std::move(Ad_Id));
}
void OrbelAdHandlers::OnBannerClicked(AdSource MODULE, Id Ad_Id) {
    handle(&OrbelAdEvents::OnBannerClicked, MODULE, AdType::Banner, AdAction::Clicked, std::move(Ad_Id));
}
void OrbelAdHandlers::OnBannerClosed(AdSource MODULE, Id Ad_Id) {
    handle(&OrbelAdEvents::OnBannerClosed, MODULE, AdType::Banner, AdAction::Closed, std::move(Ad_Id));
}
void OrbelAdHandlers::OnBannerOpened(AdSource MODULE, Id Ad_Id) {
    handle(&OrbelAdEvents::OnBannerOpened, MODULE, AdType::Banner, AdAction::Opened, std::move(Ad_Id));
}
// The error text travels as the message, so the report has it in "AD_MESSAGE" and leaves "AD_ID"
// empty.
void OrbelAdHandlers::OnBannerFailedToLoad(AdSource MODULE, Id ERROR_MESSAGE) {
    handle(&OrbelAdEvents::OnBannerFailedToLoad, MODULE, AdType::Banner, AdAction::FailedToLoad, std::nullopt,
           std::move(ERROR_MESSAGE));
}
void OrbelAdHandlers::OnBannerLeavingApp(AdSource MODULE, Id Ad_Id) {
    handle(&OrbelAdEvents::OnBannerLeavingApp, MODULE, AdType::Banner, AdAction::LeavingApp, std::move(Ad_Id));
}
void OrbelAdHandlers::OnBannerLoaded(AdSource MODULE, Id Ad_Id) {
    handle(&OrbelAdEvents::OnBannerLoaded, MODULE, AdType::Banner, AdAction::Loaded, std::move(Ad_Id));
}
void OrbelAdHandlers::OnBannerPaid(AdSource MODULE, std::int64_t AMOUNT, const std::string& CURR, Id Ad_Id) {
    handlePaid(&OrbelAdEvents::OnBannerPaid, MODULE, AdType::Banner, AMOUNT, CURR, std::move(Ad_Id));
}
void OrbelAdHandlers::OnBannerImpression(AdSource MODULE, Id Ad_Id) {
    handle(&OrbelAdEvents::OnBannerImpression, MODULE, AdType::Banner, AdAction::Impression, std::move(Ad_Id));
}

// --- Interstitial ---

void OrbelAdHandlers::OnInterstitialLoaded(AdSource MODULE, Id Ad_Id) {
    handle(&OrbelAdEvents::OnInterstitialLoaded, MODULE, AdType::Interstitial, AdAction::Loaded, std::move(Ad_Id));
}
void OrbelAdHandlers::OnInterstitialOpened(AdSource MODULE, Id Ad_Id) {
    handle(&OrbelAdEvents::OnInterstitialOpened, MODULE, AdType::Interstitial, AdAction::Opened, std::move(Ad_Id));
}
// Goes through handleShown and so hides the banner; OnInterstitialOpened uses plain handle and
// leaves the banner alone.
void OrbelAdHandlers::OnInterstitialShown(AdSource MODULE, Id Ad_Id) {
    handleShown(&OrbelAdEvents::OnInterstitialShown, MODULE, AdType::Interstitial, std::move(Ad_Id));
}
// Passes its text as the id, unlike the banner and reward handlers. With no message present, note
// falls back to the id, so the warning line still gives this text as the reason.
void OrbelAdHandlers::OnInterstitialFailedToLoad(AdSource MODULE, Id Ad_Id) {
    handle(&OrbelAdEvents::OnInterstitialFailedToLoad, MODULE, AdType::Interstitial, AdAction::FailedToLoad,
           std::move(Ad_Id));
}
void OrbelAdHandlers::OnInterstitialClicked(AdSource MODULE, Id Ad_Id) {
    handle(&OrbelAdEvents::OnInterstitialClicked, MODULE, AdType::Interstitial, AdAction::Clicked, std::move(Ad_Id));
}
void OrbelAdHandlers::OnInterstitialClosed(AdSource MODULE, Id Ad_Id) {
    handle(&OrbelAdEvents::OnInterstitialClosed, MODULE, AdType::Interstitial, AdAction::Closed, std::move(Ad_Id));
}
void OrbelAdHandlers::OnInterstitialLeavingApp(AdSource MODULE, Id Ad_Id) {
    handle(&OrbelAdEvents::OnInterstitialLeavingApp, MODULE, AdType::Interstitial, AdAction::LeavingApp,
           std::move(Ad_Id));
}
void OrbelAdHandlers::OnInterstitialPaid(AdSource MODULE, std::int64_t AMOUNT, const std::string& CURR, Id Ad_Id) {
    handlePaid(&OrbelAdEvents::OnInterstitialPaid, MODULE, AdType::Interstitial, AMOUNT, CURR, std::move(Ad_Id));
}
void OrbelAdHandlers::OnInterstitialImpression(AdSource MODULE, Id Ad_Id) {
    handle(&OrbelAdEvents::OnInterstitialImpression, MODULE, AdType::Interstitial, AdAction::Impression,
           std::move(Ad_Id));
}

// --- Reward video ---

void OrbelAdHandlers::OnRewardLoaded(AdSource MODULE, Id Ad_Id) {
    handle(&OrbelAdEvents::OnRewardLoaded, MODULE, AdType::Reward, AdAction::Loaded, std::move(Ad_Id));
}
void OrbelAdHandlers::OnRewardShown(AdSource MODULE, Id Ad_Id) {
    handleShown(&OrbelAdEvents::OnRewardShown, MODULE, AdType::Reward, std::move(Ad_Id));
}
void OrbelAdHandlers::OnRewardFailedToLoad(AdSource MODULE, Id ERROR_MESSAGE) {
    handle(&OrbelAdEvents::OnRewardFailedToLoad, MODULE, AdType::Reward, AdAction::FailedToLoad, std::nullopt,
           std::move(ERROR_MESSAGE));
}
// Has an action of its own instead of FailedToLoad, which keeps it apart from a failed load in the
// reports and out of the warning lines.
void OrbelAdHandlers::OnRewardFailedToShow(AdSource MODULE, Id ERROR_MESSAGE) {
    handle(&OrbelAdEvents::OnRewardFailedToShow, MODULE, AdType::Reward, AdAction::RewardFailedToShow, std::nullopt,
           std::move(ERROR_MESSAGE));
}
// Follows handle's order step by step, since handle accepts only events without arguments. The
// reward type is both the logged argument and the report's message; the amount reaches the
// subscribers alone. For "coins" and 5, subscribers get both values and the report says "coins".
void OrbelAdHandlers::OnRewardGiveReward(AdSource MODULE, const std::string& REWARD_TYPE, double REWARD_GIVEN,
                                         Id Ad_Id) {
    note(AdType::Reward, AdAction::RewardGiven, MODULE, REWARD_TYPE);
    adsCallBack_->OnRewardGiveReward.raise(REWARD_TYPE, REWARD_GIVEN);
    report(MODULE, AdType::Reward, AdAction::RewardGiven, std::move(Ad_Id), REWARD_TYPE);
}
void OrbelAdHandlers::OnRewardClosed(AdSource MODULE, Id Ad_Id) {
    handle(&OrbelAdEvents::OnRewardClosed, MODULE, AdType::Reward, AdAction::Closed, std::move(Ad_Id));
}
void OrbelAdHandlers::OnRewardClicked(AdSource MODULE, Id Ad_Id) {
    handle(&OrbelAdEvents::OnRewardClosed, MODULE, AdType::Reward, AdAction::Clicked, std::move(Ad_Id));
}
void OrbelAdHandlers::OnRewardedPaid(AdSource MODULE, std::int64_t AMOUNT, const std::string& CURR, Id Ad_Id) {
    handlePaid(&OrbelAdEvents::OnRewardPaid, MODULE, AdType::Reward, AMOUNT, CURR, std::move(Ad_Id));
}
void OrbelAdHandlers::OnRewardedImpression(AdSource MODULE, Id Ad_Id) {
    handle(&OrbelAdEvents::OnRewardImpression, MODULE, AdType::Reward, AdAction::Impression, std::move(Ad_Id));
}

}  // namespace orbel
