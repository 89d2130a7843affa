#pragma once
// The one place that turns ad events into facade events and reports. A module (or the
// manager, with AdSource::none) calls a handler when something happens to an ad; the
// handler raises the matching facade event (when it has subscribers; the two "shown"
// handlers first hide the banner), then starts a report on the host without waiting.
// Subscribers therefore run inside the handler, before the report is sent.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "ads/core/AdInspectorLog.h"
#include "ads/core/OrbelAdEvents.h"
#include "ads/core/SubmitReport.h"
#include "ads/vocabulary/AdServerConfig.h"
#include "ads/vocabulary/DatabaseIds.h"
#include "ads/vocabulary/OrbelModuleSettings.h"

namespace engine {
class Component;
}

namespace orbel {

class OrbelAdHandlers {
public:
    using AdSource = OrbelDatabaseIds::AdSource;
    using AdType = OrbelDatabaseIds::AdType;
    using AdAction = OrbelDatabaseIds::AdAction;
    using Device = OrbelDatabaseIds::Device;
    using Id = std::optional<std::string>;

    // CALL_BACK: the facade; MAIN_THREAD: the host that runs the reports; both must outlive
    // this object (the facade owns it and the host owns the facade); SERVER: the app's
    // override of the asset's server address, where reports go. Throws
    // InvalidOperationError when the settings asset is missing or the device's app id is empty.
    OrbelAdHandlers(OrbelAdEvents& CALL_BACK, engine::Component& MAIN_THREAD, Device CURR_DEVICE,
                    const AdServerConfig& SERVER = {});

    // The settings asset, checked for the device's app id (not for Development).
    static OrbelModuleSettings LoadSettings(Device CURR_DEVICE);

    const std::string& appId() const { return appId_; }
    const SubmitReport& reporting() const { return reporting_; }
    // What the inspector shows: every event handled here is recorded in it first.
    const std::shared_ptr<AdInspectorLog>& inspectorLog() const { return inspectorLog_; }

    void OnBannerShown(AdSource MODULE, Id Ad_Id);
    void OnBannerHidden(AdSource MODULE, Id Ad_Id);
    void OnBannerClicked(AdSource MODULE, Id Ad_Id);
    void OnBannerClosed(AdSource MODULE, Id Ad_Id);
    void OnBannerOpened(AdSource MODULE, Id Ad_Id);
    void OnBannerFailedToLoad(AdSource MODULE, Id ERROR_MESSAGE);
    void OnBannerLeavingApp(AdSource MODULE, Id Ad_Id);
    void OnBannerLoaded(AdSource MODULE, Id Ad_Id);
    void OnBannerPaid(AdSource MODULE, std::int64_t AMOUNT, const std::string& CURR, Id Ad_Id);
    void OnBannerImpression(AdSource MODULE, Id Ad_Id);

    void OnInterstitialLoaded(AdSource MODULE, Id Ad_Id);
    void OnInterstitialOpened(AdSource MODULE, Id Ad_Id);
    void OnInterstitialShown(AdSource MODULE, Id Ad_Id);
    // The second argument goes out as "AD_ID", whatever the module passes in it.
    void OnInterstitialFailedToLoad(AdSource MODULE, Id Ad_Id);
    void OnInterstitialClicked(AdSource MODULE, Id Ad_Id);
    void OnInterstitialClosed(AdSource MODULE, Id Ad_Id);
    void OnInterstitialLeavingApp(AdSource MODULE, Id Ad_Id);
    void OnInterstitialPaid(AdSource MODULE, std::int64_t AMOUNT, const std::string& CURR, Id Ad_Id);
    void OnInterstitialImpression(AdSource MODULE, Id Ad_Id);

    void OnRewardLoaded(AdSource MODULE, Id Ad_Id);
    void OnRewardShown(AdSource MODULE, Id Ad_Id);
    void OnRewardFailedToLoad(AdSource MODULE, Id ERROR_MESSAGE);
    void OnRewardFailedToShow(AdSource MODULE, Id ERROR_MESSAGE);
    void OnRewardGiveReward(AdSource MODULE, const std::string& REWARD_TYPE, double REWARD_GIVEN, Id Ad_Id);
    void OnRewardClosed(AdSource MODULE, Id Ad_Id);
    // Raises OnRewardClosed (the facade has no reward-clicked event); reports Clicked.
    void OnRewardClicked(AdSource MODULE, Id Ad_Id);
    void OnRewardedPaid(AdSource MODULE, std::int64_t AMOUNT, const std::string& CURR, Id Ad_Id);
    void OnRewardedImpression(AdSource MODULE, Id Ad_Id);

private:
    using Event = AdEvent<> OrbelAdEvents::*;

    // Raises `event`, then reports (MODULE, type, action, id, message).
    void handle(Event event, AdSource MODULE, AdType type, AdAction action, Id adId, Id message = std::nullopt);
    // Notes the event in the inspector log; a failed load also gets one warning line.
    void note(AdType type, AdAction action, AdSource MODULE, const Id& argument);
    // Hides the banner first: for ads that cover the screen.
    void handleShown(Event event, AdSource MODULE, AdType type, Id adId);
    void handlePaid(Event event, AdSource MODULE, AdType type, std::int64_t AMOUNT, const std::string& CURR, Id adId);
    void report(AdSource MODULE, AdType type, AdAction action, Id adId, Id message);

    SubmitReport reporting_;
    std::shared_ptr<AdInspectorLog> inspectorLog_;
    std::string appId_;
    engine::Component* mainThread_;
    OrbelAdEvents* adsCallBack_;
};

}  // namespace orbel
