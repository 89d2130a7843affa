/*
 * Pairs a call on the ad event router with the outcome it must have, so that one table can drive
 * tests against different servers. A test writes an asset through SettingsAssetRig, builds the
 * router over a RecordingFacade and then plays each row's call. The facade collects events and
 * banner calls as they happen, for comparison with the row's list, and expectedForm turns the same
 * row into the report that must go out. The asset has to be written before the router is
 * constructed, because the app id and server address are taken from it then.
 */
#pragma once
// The event router's table as test data: for each of the 28 handlers, a call and what must
// follow (the report's fields, the facade's events in order). Shared by the tests against
// the small local server and against the reference ad server.
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "ads/core/OrbelAdEvents.h"
#include "ads/core/OrbelAdHandlers.h"
#include "platform/http/Http.h"
#include "platform/files/Paths.h"
#include "tests/ads/core/CoreFixture.h"

using namespace orbel;

namespace adcoretest {

using OrbelDatabaseIds::AdAction;
using OrbelDatabaseIds::AdSource;
using OrbelDatabaseIds::AdType;
using OrbelDatabaseIds::Device;

// A facade that records what the router did to it, in order.
class RecordingFacade : public OrbelAdEvents {
public:
    // Subscribes to the events from plainEvents() in a loop. The reward event passes arguments and
    // needs its own subscriber. The subscribers hold `this`, so the facade must stay at one
    // address for as long as events can be raised.
    RecordingFacade() {
        for (const auto& [name, event] : plainEvents()) {
            (this->*event).add([this, name = std::string(name)] { seen.push_back(name); });
        }
        // std::to_string prints a double with six decimals, so type "coins" and amount 10.0 are
        // recorded as "OnRewardGiveReward(coins,10.000000)", the text the table expects.
        OnRewardGiveReward.add([this](std::string type, double amount) {
            seen.push_back("OnRewardGiveReward(" + type + "," + std::to_string(amount) + ")");
        });
    }
    // This is a direct call on the facade and not an event, so it is recorded through the
    // override. Sharing one list with the events lets a row demand that the banner is hidden
    // before OnInterstitialShown or OnRewardShown is raised.
    void HideBanner() override { seen.push_back("HideBanner"); }

    // Only ever appended to here; a test that checks one row at a time clears it before the call.
    std::vector<std::string> seen;
};

// The fields from `source` to `message` describe the report and go through expectedForm; `events`
// is compared with RecordingFacade::seen, order included.
struct HandlerRow {
    const char* handler;
    std::function<void(OrbelAdHandlers&)> call;
    AdSource source;
    AdType type;
    AdAction action;
    std::string adId;
    std::string message;
    std::vector<std::string> events;
};

// The table is built on the first call and lives until the program ends, so callers may keep
// references to its rows. The lambdas capture by value because they outlive this function's
// locals.
inline const std::vector<HandlerRow>& handlerRows() {
    using H = OrbelAdHandlers;
    using std::nullopt;
    const AdSource none = AdSource::none, house = AdSource::OrbelAds, admob = AdSource::AdMob,
                   applovin = AdSource::AppLovin;
    const AdType B = AdType::Banner, I = AdType::Interstitial, R = AdType::Reward;
    // Example: OnBannerPaid with 250, "USD" and no id must report the message "Paid: 250 USD" and
    // a blank AD_ID. The interstitial amount 1234567890123 does not fit in 32 bits, so a narrowed
    // parameter would show up in the message, and the 0 JPY row shows that a zero amount is still
    // reported.
    static const std::vector<HandlerRow> rows = {
        {"OnBannerShown", [=](H& h) { h.OnBannerShown(admob, "b1"); }, admob, B, AdAction::Shown, "b1", "", {"OnBannerShown"}},
        {"OnBannerHidden", [=](H& h) { h.OnBannerHidden(house, "b2"); }, house, B, AdAction::Hidden, "b2", "", {"OnBannerClosed"}},
        {"OnBannerClicked", [=](H& h) { h.OnBannerClicked(admob, nullopt); }, admob, B, AdAction::Clicked, "", "", {"OnBannerClicked"}},
        {"OnBannerClosed", [=](H& h) { h.OnBannerClosed(house, "b4"); }, house, B, AdAction::Closed, "b4", "", {"OnBannerClosed"}},
        {"OnBannerOpened", [=](H& h) { h.OnBannerOpened(admob, "b5"); }, admob, B, AdAction::Opened, "b5", "", {"OnBannerOpened"}},
        {"OnBannerFailedToLoad", [=](H& h) { h.OnBannerFailedToLoad(admob, "No fill"); }, admob, B, AdAction::FailedToLoad, "", "No fill", {"OnBannerFailedToLoad"}},
        {"OnBannerLeavingApp", [=](H& h) { h.OnBannerLeavingApp(applovin, "b7"); }, applovin, B, AdAction::LeavingApp, "b7", "", {"OnBannerLeavingApp"}},
        {"OnBannerLoaded", [=](H& h) { h.OnBannerLoaded(house, "b8"); }, house, B, AdAction::Loaded, "b8", "", {"OnBannerLoaded"}},
        {"OnBannerPaid", [=](H& h) { h.OnBannerPaid(admob, 250, "USD", nullopt); }, admob, B, AdAction::Paid, "", "Paid: 250 USD", {"OnBannerPaid"}},
        {"OnBannerImpression", [=](H& h) { h.OnBannerImpression(admob, "b10"); }, admob, B, AdAction::Impression, "b10", "", {"OnBannerImpression"}},
        {"OnInterstitialLoaded", [=](H& h) { h.OnInterstitialLoaded(house, "i1"); }, house, I, AdAction::Loaded, "i1", "", {"OnInterstitialLoaded"}},
        {"OnInterstitialOpened", [=](H& h) { h.OnInterstitialOpened(admob, "i2"); }, admob, I, AdAction::Opened, "i2", "", {"OnInterstitialOpened"}},
        {"OnInterstitialShown", [=](H& h) { h.OnInterstitialShown(house, "i3"); }, house, I, AdAction::Shown, "i3", "", {"HideBanner", "OnInterstitialShown"}},
        {"OnInterstitialFailedToLoad", [=](H& h) { h.OnInterstitialFailedToLoad(admob, "Network error"); }, admob, I, AdAction::FailedToLoad, "Network error", "", {"OnInterstitialFailedToLoad"}},
        {"OnInterstitialClicked", [=](H& h) { h.OnInterstitialClicked(house, "i5"); }, house, I, AdAction::Clicked, "i5", "", {"OnInterstitialClicked"}},
        {"OnInterstitialClosed", [=](H& h) { h.OnInterstitialClosed(none, nullopt); }, none, I, AdAction::Closed, "", "", {"OnInterstitialClosed"}},
        {"OnInterstitialLeavingApp", [=](H& h) { h.OnInterstitialLeavingApp(admob, "i7"); }, admob, I, AdAction::LeavingApp, "i7", "", {"OnInterstitialLeavingApp"}},
        {"OnInterstitialPaid", [=](H& h) { h.OnInterstitialPaid(admob, 1234567890123, "EUR", "i8"); }, admob, I, AdAction::Paid, "i8", "Paid: 1234567890123 EUR", {"OnInterstitialPaid"}},
        {"OnInterstitialImpression", [=](H& h) { h.OnInterstitialImpression(admob, "i9"); }, admob, I, AdAction::Impression, "i9", "", {"OnInterstitialImpression"}},
        {"OnRewardLoaded", [=](H& h) { h.OnRewardLoaded(admob, "r1"); }, admob, R, AdAction::Loaded, "r1", "", {"OnRewardLoaded"}},
        {"OnRewardShown", [=](H& h) { h.OnRewardShown(admob, "r2"); }, admob, R, AdAction::Shown, "r2", "", {"HideBanner", "OnRewardShown"}},
        {"OnRewardFailedToLoad", [=](H& h) { h.OnRewardFailedToLoad(admob, "timeout"); }, admob, R, AdAction::FailedToLoad, "", "timeout", {"OnRewardFailedToLoad"}},
        {"OnRewardFailedToShow", [=](H& h) { h.OnRewardFailedToShow(admob, nullopt); }, admob, R, AdAction::RewardFailedToShow, "", "", {"OnRewardFailedToShow"}},
        {"OnRewardGiveReward", [=](H& h) { h.OnRewardGiveReward(admob, "coins", 10.0, nullopt); }, admob, R, AdAction::RewardGiven, "", "coins", {"OnRewardGiveReward(coins,10.000000)"}},
        {"OnRewardClosed", [=](H& h) { h.OnRewardClosed(none, nullopt); }, none, R, AdAction::Closed, "", "", {"OnRewardClosed"}},
        {"OnRewardClicked", [=](H& h) { h.OnRewardClicked(admob, "r6"); }, admob, R, AdAction::Clicked, "r6", "", {"OnRewardClosed"}},
        {"OnRewardedPaid", [=](H& h) { h.OnRewardedPaid(admob, 0, "JPY", "r7"); }, admob, R, AdAction::Paid, "r7", "Paid: 0 JPY", {"OnRewardPaid"}},
        {"OnRewardedImpression", [=](H& h) { h.OnRewardedImpression(house, "r8"); }, house, R, AdAction::Impression, "r8", "", {"OnRewardImpression"}},
    };
    return rows;
}

// The order of the fields is part of the expectation: the local server test encodes this list and
// compares it with the received body byte for byte, so reordering the entries breaks it.
inline platform::FormFields expectedForm(const std::string& appId, const HandlerRow& row) {
    using OrbelDatabaseIds::valueText;
    return {{"APP_ID", appId},
            {"AD_SOURCE", valueText(row.source)},
            {"AD_TYPE", valueText(row.type)},
            {"AD_ACTION", valueText(row.action)},
            {"AD_ID", row.adId},
            {"AD_MESSAGE", row.message}};
}

// A settings asset "OrbelAdSettings" in a temporary asset folder, for as long as it lives.
class SettingsAssetRig {
public:
    // The old path is saved in the initializer list, before the body redirects it to this rig's
    // folder.
    SettingsAssetRig() : previous_(platform::assetPath()) { platform::setAssetPath(folder_.path()); }
    // Runs before folder_ is destroyed, so the asset path no longer points into the folder when it
    // goes. Rigs may be nested if they end in reverse order, since each restores what it found.
    ~SettingsAssetRig() { platform::setAssetPath(previous_); }

    // May be called repeatedly: existing directories are accepted and the file is truncated each
    // time. The temporary stream closes at the end of the statement, so the asset is complete on
    // return.
    void write(const nlohmann::json& asset) {
        std::filesystem::create_directories(folder_.path() / "settings");
        std::ofstream(folder_.path() / "settings" / "OrbelAdSettings.json") << asset.dump();
    }
    // A complete asset for every store, pointing at `server`.
    static nlohmann::json complete(const std::string& server) {
        // Both servers get the same address, so the device does not affect where reports go. A
        // test that has to tell them apart overwrites "DevServer" afterwards.
        return {{"AndroidAppId", "skx-android"}, {"iOSAppId", "skx-ios"},   {"AmazonAppId", "skx-amazon"},
                {"TargetServer", server},       {"DevServer", server}};
    }

private:
    TempFolder folder_;
    std::filesystem::path previous_;
};

}  // namespace adcoretest
