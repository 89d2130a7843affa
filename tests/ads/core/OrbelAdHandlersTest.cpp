// The event router: settings checks, the 28 handler rows against a local server, event
// order, and reports to a dead server.
#include <gtest/gtest.h>

#include "ads/core/InvalidOperationError.h"
#include "ads/core/OrbelAdHandlers.h"
#include "platform/Log.h"
#include "tests/ads/core/HandlerRows.h"

using namespace orbel;

using namespace adcoretest;

namespace {

// Members are destroyed in reverse order, so the facade and the engine are gone before the local
// server, and a router made inside a test goes before all of them.
class OrbelAdHandlersTest : public ::testing::Test {
protected:
    // The route is registered before the server starts, so it is in place for the first report.
    void SetUp() override {
        web.server.Post("/AppAds/Report.php", [](const httplib::Request&, httplib::Response& r) {
            r.set_content("OK", "text/plain");
        });
        web.start();
    }
    LocalServer web;
    SettingsAssetRig settings;
    EngineRig rig;
    RecordingFacade facade;
};

TEST_F(OrbelAdHandlersTest, ConfigurationErrorsFailTheConstruction) {
    const std::string hint = " in \"Orbel Ads\" -> \"Orbel Ads Settings\"";
    const std::string notCorrect = "OrbelAdHandler ERROR 01: Orbel Ads has not been correctly implemented for ";
    struct Case {
        const char* name;
        std::optional<nlohmann::json> asset;
        Device device;
        std::string message;  // empty: constructs
    };
    // Has a server but no app id, so that each store's check fails on the id alone.
    nlohmann::json noIds = {{"TargetServer", web.base()}};
    // Only the id of the chosen device is demanded: Amazon constructs with its own id although the
    // other ids and the servers are absent, and Development constructs without any.
    const Case cases[] = {
        {"no asset", std::nullopt, Device::Google,
         "OrbelAdHandler ERROR 00: Orbel Ads has not been implemented\nPlease Configure \"Orbel Ads\" -> \"Orbel Ads "
         "Settings\" to implement"},
        {"Google without id", noIds, Device::Google, notCorrect + "Google\nPlease Add the AndroidAppId" + hint},
        {"Apple without id", noIds, Device::Apple, notCorrect + "Apple\nPlease Add the iOSAppId" + hint},
        {"Amazon without id", noIds, Device::Amazon, notCorrect + "Amazon\nPlease Add the AmazonAppId" + hint},
        {"Development is not checked", noIds, Device::Development, ""},
        {"Amazon with its id only", nlohmann::json{{"AmazonAppId", "a"}}, Device::Amazon, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh rig for each case points the asset path at a new folder, so the "no asset" case
        // finds nothing and no case sees the asset of the one before. The fixture's own path
        // returns at the end of each pass.
        SettingsAssetRig asset;
        if (c.asset) asset.write(*c.asset);
        if (c.message.empty()) {
            EXPECT_NO_THROW(OrbelAdHandlers(facade, rig.host, c.device));
            continue;
        }
        // Caught by hand because the whole message is compared, which EXPECT_THROW can't do.
        try {
            OrbelAdHandlers handlers(facade, rig.host, c.device);
            ADD_FAILURE() << "constructed";
        } catch (const InvalidOperationError& e) {
            EXPECT_EQ(std::string(e.what()), c.message);
        }
    }
}

TEST_F(OrbelAdHandlersTest, DeviceChoosesAppIdAndServer) {
    const std::string dead = deadBase();
    struct Case {
        Device device;
        std::string devTarget;
        std::string appId;
        std::string server;
    };
    // The store server is dead and DevServer is live, so a mix-up of the two shows in the address.
    // The Apple and Amazon rows keep DevTarget at "Google" and still expect their own ids:
    // DevTarget counts only for Development.
    const Case cases[] = {
        {Device::Google, "Google", "skx-android", dead},
        {Device::Apple, "Google", "skx-ios", dead},
        {Device::Amazon, "Google", "skx-amazon", dead},
        {Device::Development, "Apple", "skx-ios", web.base()},
        {Device::Development, "Development", "", web.base()},  // stands for no store: no id
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(OrbelDatabaseIds::memberName(c.device) + " / " + c.devTarget);
        nlohmann::json asset = SettingsAssetRig::complete(dead);
        asset["DevServer"] = web.base();
        asset["DevTarget"] = c.devTarget;
        // Replaces the previous case's asset, and must come before the constructor that reads it.
        settings.write(asset);
        OrbelAdHandlers handlers(facade, rig.host, c.device);
        EXPECT_EQ(handlers.appId(), c.appId);
        EXPECT_EQ(handlers.reporting().ServerLoc, c.server);
    }
    // Development reports really go to DevServer.
    OrbelAdHandlers handlers(facade, rig.host, Device::Development);
    // The asset of the last case is still in place, so this router has DevTarget "Development" and
    // sends a blank APP_ID.
    handlers.OnBannerLoaded(AdSource::OrbelAds, "dev");
    ASSERT_TRUE(rig.pumpUntilIdle());
    // One request in all also proves that constructing the routers in the loop sent nothing.
    ASSERT_EQ(web.received().size(), 1u);
    EXPECT_EQ(web.received()[0].params.find("APP_ID")->second, "");
}

TEST_F(OrbelAdHandlersTest, EveryHandlerRaisesItsEventThenReportsItsRow) {
    settings.write(SettingsAssetRig::complete(web.base()));
    OrbelAdHandlers handlers(facade, rig.host, Device::Google);
    for (const HandlerRow& row : handlerRows()) {
        SCOPED_TRACE(row.handler);
        facade.seen.clear();
        // The server's list grows over the whole test, so each row is measured against the count
        // before its call.
        const std::size_t before = web.received().size();
        row.call(handlers);
        // Checked before the engine is pumped: the events must have been raised inside the call
        // itself.
        EXPECT_EQ(facade.seen, row.events);
        // Finishing each report before the next call is what makes back() the report of this row.
        ASSERT_TRUE(rig.pumpUntilIdle());
        const std::vector<Received> seen = web.received();
        ASSERT_EQ(seen.size(), before + 1);
        EXPECT_EQ(seen.back().path, "/AppAds/Report.php");
        // Fields, their order and their encoding, byte for byte.
        EXPECT_EQ(seen.back().body, platform::encodeForm(expectedForm("skx-android", row)));
    }
}

TEST_F(OrbelAdHandlersTest, SubscribersRunInOrderBeforeTheReportStarts) {
    // Keeps the requests in a list for inspection. It is declared before the engine that is given
    // its address, so it outlives that engine.
    RecordingHttpClient client;
    EngineRig recording(&client);
    settings.write(SettingsAssetRig::complete("http://server/"));
    OrbelAdHandlers handlers(facade, recording.host, Device::Google);
    std::vector<std::string> order;
    // Records how many requests exist at the moment of the event, which shows whether the report
    // has already started.
    facade.OnInterstitialClosed.add([&] { order.push_back("manager, requests " + std::to_string(client.requests.size())); });
    facade.OnInterstitialClosed.add([&] {
        order.push_back("glue");
        // Subscribing during a raise must neither disturb that raise nor join it; the new
        // subscriber first runs on the next one.
        facade.OnInterstitialClosed.add([&] { order.push_back("added while raising"); });
    });
    handlers.OnInterstitialClosed(AdSource::none, std::nullopt);
    EXPECT_EQ(order, (std::vector<std::string>{"manager, requests 0", "glue"}));
    // Nothing has been pumped yet, so the report must start within the handler call, right after
    // the subscribers.
    EXPECT_EQ(client.requests.size(), 1u);
    EXPECT_EQ(client.requests[0].url, "http://server/AppAds/Report.php");
    order.clear();
    handlers.OnInterstitialClosed(AdSource::none, std::nullopt);
    // The count is 1, from the first call only, since the second report starts after its
    // subscribers too. This raise adds another late subscriber, which again does not run yet, so
    // the text appears once.
    EXPECT_EQ(order, (std::vector<std::string>{"manager, requests 1", "glue", "added while raising"}));
}

TEST_F(OrbelAdHandlersTest, ADeadServerLosesEachReportWithOneLogLineAndEventsStillFire) {
    const std::string dead = deadBase();
    settings.write(SettingsAssetRig::complete(dead));
    OrbelAdHandlers handlers(facade, rig.host, Device::Google);
    platform::LogCapture log;
    std::vector<std::string> expectedEvents;
    // All rows are called without pumping in between, so the reports are still open while the
    // events are collected.
    for (const HandlerRow& row : handlerRows()) {
        row.call(handlers);
        expectedEvents.insert(expectedEvents.end(), row.events.begin(), row.events.end());
    }
    EXPECT_EQ(facade.seen, expectedEvents) << "raised at once, before any report ends";
    ASSERT_TRUE(rig.pumpUntilIdle());
    const int reports = static_cast<int>(handlerRows().size());
    // The text stops at the newline, so the cause that follows is not compared.
    EXPECT_EQ(log.count("ERROR: Report Failed " + dead + "AppAds/Report.php\n"), reports);
    // The same count without the address rules out a second attempt or a failure logged for
    // another address.
    EXPECT_EQ(log.count("ERROR: Report Failed "), reports) << "never retried";
    for (const auto& line : log.lines()) {
        // Besides the lost reports, only the one warning of each failed load.
        const bool failedLoad = line.text.find(" failed to load from ") != std::string::npos;
        // The three FailedToLoad rows add a warning each; any other captured line must be an
        // error.
        EXPECT_EQ(line.level, failedLoad ? platform::LogLevel::Warning : platform::LogLevel::Error) << line.text;
    }
}

TEST_F(OrbelAdHandlersTest, EachFailedLoadGetsOneWarningAndTheInspectorKeepsTheLastTwentyEvents) {
    settings.write(SettingsAssetRig::complete(web.base()));
    OrbelAdHandlers handlers(facade, rig.host, Device::Google);
    platform::LogCapture log;
    handlers.OnInterstitialFailedToLoad(AdSource::AdMob, "Code 3: No fill.");
    handlers.OnBannerFailedToLoad(AdSource::OrbelAds, std::nullopt);
    ASSERT_EQ(log.count(" failed to load from "), 2);
    EXPECT_TRUE(log.contains("OrbelAds: Interstitial failed to load from AdMob: Code 3: No fill."));
    EXPECT_TRUE(log.contains("OrbelAds: Banner failed to load from OrbelAds: no reason given"));

    // Refers to the router's live log, so the checks below see later events without fetching it
    // again.
    const AdInspectorLog& inspector = *handlers.inspectorLog();
    EXPECT_EQ(inspector.slot(AdType::Interstitial).reason, "Code 3: No fill.");
    // A failed load leaves the slot idle while its reason stays readable.
    EXPECT_EQ(inspector.slot(AdType::Interstitial).state, InspectedState::Idle);

    // State follows the events; the ring keeps the newest twenty, newest first.
    const struct {
        void (OrbelAdHandlers::*handler)(AdSource, OrbelAdHandlers::Id);
        InspectedState state;
    } steps[] = {{&OrbelAdHandlers::OnRewardLoaded, InspectedState::Ready},
                 {&OrbelAdHandlers::OnRewardShown, InspectedState::Showing},
                 {&OrbelAdHandlers::OnRewardClosed, InspectedState::Idle}};
    // Eight rounds of three events make 24. The ring holds 20, so the four oldest drop out: all of
    // round 0 and the "Loaded" of round 1. The oldest one left is therefore "Shown" with "ad-1",
    // at index 19.
    for (int round = 0; round < 8; ++round) {
        for (const auto& step : steps) {
            (handlers.*step.handler)(AdSource::AdMob, "ad-" + std::to_string(round));
            EXPECT_EQ(inspector.slot(AdType::Reward).state, step.state);
        }
    }
    const InspectedSlot& reward = inspector.slot(AdType::Reward);
    // Counts all events ever recorded, including those the ring has dropped, while held() stops at
    // the ring's capacity.
    EXPECT_EQ(reward.eventCount, 24u);
    ASSERT_EQ(reward.held(), InspectedSlot::kEvents);
    EXPECT_EQ(reward.newest(0).name, "Closed");
    EXPECT_EQ(reward.newest(0).argument, "ad-7");
    EXPECT_EQ(reward.newest(19).name, "Shown");
    EXPECT_EQ(reward.newest(19).argument, "ad-1");
    EXPECT_EQ(reward.newest(0).source, "AdMob");
    // Lets the reports started above finish while the router and the server still exist.
    ASSERT_TRUE(rig.pumpUntilIdle());
}

}  // namespace
