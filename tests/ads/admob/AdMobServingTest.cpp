// Serving through the real engine loop with scripted SDK behaviour: event order, the request
// budget and its window, and that every accepted full-screen show ends in one close.
#include "tests/ads/admob/AdMobFixture.h"

#include "engine/ui/Button.h"
#include "engine/ui/Element.h"
#include "engine/ui/HitTesting.h"
#include "engine/ui/Layer.h"
#include "platform/Log.h"

using namespace orbel;

using namespace admobtest;

namespace {

using Events = std::vector<std::string>;

// Runs shows, hides and taps through engine frames against a scripted SDK, and compares the
// facade's event list, the HTTP reports and the SDK's load counts. quickInterstitial() gives the
// common script and lets a test replace single entries. Tests call started() first, which runs the
// frames where the first loads are made; forget() or a count taken beforehand then separates those
// from what the show does. Time passes just through engine frames, so a wait in a test is a number
// of 0.125 s steps.
json quickInterstitial(json extra = json::object()) {
    json kind = {
        {"latency", 0.25}, {"user", "close"}, {"userDelay", 1}, {"paid", {{"value", 12000}, {"currency", "USD"}}}};
    // Replaces whole entries and keeps the rest: an extra that sets user to stay still loads in
    // 0.25 s.
    kind.update(extra);
    return {{"interstitial", kind}};
}

// The reports sent so far, as "AD_SOURCE/AD_TYPE/AD_ACTION".
std::vector<std::string> reports(const RecordingHttpClient& http) {
    std::vector<std::string> out;
    for (const platform::HttpRequest& r : http.requests) {
        // Declared inside the loop, so a report without one of the fields gives an empty part and
        // not the previous report's value.
        std::string source, type, action;
        for (const auto& [name, value] : r.form) {
            if (name == "AD_SOURCE") source = value;
            if (name == "AD_TYPE") type = value;
            if (name == "AD_ACTION") action = value;
        }
        out.push_back(source + "/" + type + "/" + action);
    }
    return out;
}

TEST(AdMobServingTest, InterstitialShownThenClosedReportsInOrderAndReloadsBeforeTheClose) {
    AdMobRig rig(quickInterstitial());
    rig.started();
    rig.forget();
    // Both start at values that fail the checks below, so a listener that is never called cannot
    // pass unnoticed.
    bool onScreenWhenShownReported = true;
    std::size_t loadsWhenClosed = 0;
    // Sampled inside the callbacks, because the order matters and by the end of the run the screen
    // and the load count have moved on.
    rig.facade.OnInterstitialShown.add([&] { onScreenWhenShownReported = rig.sdk().fullScreen() != nullptr; });
    rig.facade.OnInterstitialClosed.add([&] { loadsWhenClosed = rig.loads(AdKind::Interstitial); });
    const std::size_t loadsBefore = rig.loads(AdKind::Interstitial);
    rig.http.requests.clear();

    rig.module->ShowInterstitialAd();
    rig.seconds(5);
    // The preloaded ad is not shown directly: the show makes a load of its own, hence the loaded
    // event at the front, and the one at the end belongs to the reload.
    EXPECT_EQ(rig.facade.seen, (Events{"OnInterstitialLoaded", "HideBanner", "OnInterstitialShown",
                                       "OnInterstitialOpened", "OnInterstitialImpression", "OnInterstitialPaid",
                                       "OnInterstitialClosed", "OnInterstitialLoaded"}));
    EXPECT_FALSE(onScreenWhenShownReported) << "shown must be reported before the SDK's show";
    EXPECT_EQ(loadsWhenClosed, loadsBefore + 2) << "the fresh load starts before the close is reported";
    EXPECT_EQ(reports(rig.http),
              (std::vector<std::string>{"1/1/6", "1/1/1", "1/1/12", "1/1/11", "1/1/10", "1/1/3", "1/1/6"}));
    rig.seconds(60);
    EXPECT_EQ(rig.count("OnInterstitialClosed"), 1);
}

TEST(AdMobServingTest, TwoShowsInARowMakeOneRequestAndOneShow) {
    AdMobRig rig(quickInterstitial());
    rig.started();
    const std::size_t before = rig.loads(AdKind::Interstitial);
    // Both calls fall in the same frame, before the load can be answered; the third comes two
    // frames later. All three join one pending show.
    rig.module->ShowInterstitialAd();
    rig.module->ShowInterstitialAd();
    rig.frames(2);
    rig.module->ShowInterstitialAd();  // still pending
    rig.seconds(5);
    EXPECT_EQ(rig.loads(AdKind::Interstitial), before + 2);  // the show's load, then the reload after the close
    EXPECT_EQ(rig.count("OnInterstitialShown"), 1);
    EXPECT_EQ(rig.count("OnInterstitialClosed"), 1);
}

TEST(AdMobServingTest, AnInterstitialClickIsReportedAsAnInterstitialClick) {
    AdMobRig rig(quickInterstitial({{"user", "click"}}));
    rig.started();
    rig.http.requests.clear();
    rig.module->ShowInterstitialAd();
    rig.seconds(5);
    EXPECT_EQ(rig.count("OnInterstitialClicked"), 1);
    const auto sent = reports(rig.http);
    // The middle number is the ad type, the same 1 as in the other interstitial reports and not
    // the 0 of a banner's.
    EXPECT_NE(std::find(sent.begin(), sent.end(), "1/1/4"), sent.end());
    EXPECT_EQ(rig.count("OnInterstitialClosed"), 1);
}

// Ten shows whose loads never answer, each cancelled by a hide, spend the window's budget:
// the next show makes no request and, holding no ad, ends (with its close); once the window
// has passed, a show requests again.
TEST(AdMobServingTest, TenInterstitialRequestsSpendTheWindow) {
    AdMobRig rig(json{{"interstitial", {{"loads", {"never"}}}}});
    rig.started();
    const std::size_t first = rig.loads(AdKind::Interstitial);  // the preload after initialisation
    // The hide clears the pending show so that the next one may make a request; without it the
    // later shows would join the first.
    for (int i = 0; i < 10; ++i) {
        rig.module->ShowInterstitialAd();
        rig.frames(2);
        rig.module->HideInterstitial();
    }
    EXPECT_EQ(rig.loads(AdKind::Interstitial), first + 10);
    // The count is the ten shows' own; the preload already included in first does not add to it.
    EXPECT_EQ(rig.bridge().interstitials.requests, 10);
    rig.forget();
    rig.module->ShowInterstitialAd();
    rig.frames(3);
    EXPECT_EQ(rig.loads(AdKind::Interstitial), first + 10);
    EXPECT_EQ(rig.count("OnInterstitialShown"), 0);
    EXPECT_EQ(rig.facade.seen, (Events{"OnInterstitialClosed"}));
    EXPECT_FALSE(rig.bridge().interstitials.showPending);

    // Moves past the window in simulated time. The next request then starts a new count, which is
    // why it reads 1 and not 11.
    rig.seconds(AdMobBridge::kRequestWindowSeconds);
    EXPECT_EQ(rig.count("OnInterstitialClosed"), 1) << "cancelled shows get no close of their own";
    rig.module->ShowInterstitialAd();
    rig.frames(2);
    EXPECT_EQ(rig.loads(AdKind::Interstitial), first + 11);
    EXPECT_EQ(rig.bridge().interstitials.requests, 1);
}

// With requestLimit 0 the interstitial's window is spent while the rewarded video still has
// its one request more. A show with no request left waits out the timeout for the held ad,
// used up by the run, to become showable, then ends with one close; only the interstitial
// says that it waits, once.
TEST(AdMobServingTest, TheKindsDifferInTheirBudgetAndInTheWaitLine) {
    struct Case {
        const char* what;
        AdKind kind;
        int requestLimit;
        std::size_t requests;
        const char* shown;
        const char* closed;
        int waitLines;
    };
    // The rewarded budget is one above the limit and the interstitial's equals it: limit 0 gives 1
    // request against 0, and limit -1 brings the rewarded kind to 0 too. A null closed name marks
    // the row whose ad is shown.
    const Case cases[] = {
        {"interstitial, limit 0", AdKind::Interstitial, 0, 0, "OnInterstitialShown", "OnInterstitialClosed", 1},
        {"rewarded, limit 0", AdKind::Rewarded, 0, 1, "OnRewardShown", nullptr, 0},
        {"rewarded, limit -1", AdKind::Rewarded, -1, 0, "OnRewardShown", "OnRewardClosed", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AdMobRig rig(json{{"interstitial", {{"latency", 0}}}, {"rewarded", {{"latency", 0}}}});
        rig.started();
        rig.forget();
        platform::LogCapture log;
        // Lowered after started(), so the preload was still made under the usual limit and an ad
        // is held.
        rig.bridge().requestLimit = c.requestLimit;
        const std::size_t before = rig.loads(c.kind);
        if (c.kind == AdKind::Rewarded) {
            rig.module->ShowRewardVideo();
        } else {
            rig.module->ShowInterstitialAd();
        }
        rig.frames(3);
        EXPECT_EQ(rig.loads(c.kind), before + c.requests);
        // Three frames have already run, so this stops 0.625 s short of the timeout; the 2 s below
        // then end 1.375 s past it.
        rig.seconds(AdMobBridge::kLoadTimeoutSeconds - 1);
        if (c.closed == nullptr) {
            EXPECT_EQ(rig.count(c.shown), 1);
            continue;
        }
        EXPECT_EQ(rig.count(c.closed), 0) << "still waiting";
        rig.seconds(2);
        EXPECT_EQ(rig.count(c.shown), 0);
        EXPECT_EQ(rig.count(c.closed), 1);
        EXPECT_EQ(log.count("Waiting for ad to load"), c.waitLines);
    }
}

// An SDK that never answers a load: the show ends after the bounded wait with a failed-load
// report and exactly one close, for both kinds of full-screen ad.
TEST(AdMobServingTest, ALoadThatIsNeverAnsweredEndsTheShowOnceAfterTheTimeout) {
    struct Case {
        const char* kind;
        void (AdMobAdModule::*show)();
        const char* failed;
        const char* closed;
    };
    const Case cases[] = {
        {"interstitial", &AdMobAdModule::ShowInterstitialAd, "OnInterstitialFailedToLoad", "OnInterstitialClosed"},
        {"rewarded", &AdMobAdModule::ShowRewardVideo, "OnRewardFailedToLoad", "OnRewardClosed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        // The first scripted answer goes to the preload and the second to the show's own load,
        // which is then the one left open. The filled preload is not shown in its place.
        AdMobRig rig(json{{c.kind, {{"loads", {"fill", "never"}}, {"latency", 0}}}});
        rig.started();
        rig.forget();
        ((*rig.module).*c.show)();
        // One second short of the timeout nothing may have been reported; one second past it both
        // events must be there.
        rig.seconds(AdMobBridge::kLoadTimeoutSeconds - 1);
        EXPECT_TRUE(rig.facade.seen.empty());
        rig.seconds(2);
        EXPECT_EQ(rig.facade.seen, (Events{c.failed, c.closed}));
        rig.seconds(120);
        EXPECT_EQ(rig.count(c.closed), 1);
    }
}

TEST(AdMobServingTest, AFailedLoadOrShowEndsTheShowWithOneClose) {
    struct Case {
        const char* name;
        json behaviour;
        Events events;
    };
    // The rows differ in what was already reported when the failure came. An interstitial reports
    // shown before the SDK's show, so its failed show leaves the shown event in the list; a
    // rewarded ad has none, and it loads again after the close.
    const Case cases[] = {
        {"interstitial no fill",
         {{"interstitial", {{"loads", {"fill", "no-fill"}}, {"latency", 0}}}},
         {"OnInterstitialFailedToLoad", "OnInterstitialClosed"}},
        {"interstitial show fails",
         {{"interstitial", {{"latency", 0}, {"showError", {{"code", 4}, {"message", "x"}}}}}},
         {"OnInterstitialLoaded", "HideBanner", "OnInterstitialShown", "OnInterstitialFailedToLoad",
          "OnInterstitialClosed"}},
        {"reward show fails",
         {{"rewarded", {{"latency", 0}, {"showError", {{"code", 4}, {"message", "x"}}}}}},
         {"OnRewardLoaded", "OnRewardFailedToLoad", "OnRewardClosed", "OnRewardLoaded"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AdMobRig rig(c.behaviour);
        rig.started();
        rig.forget();
        if (c.behaviour.contains("rewarded")) {
            rig.module->ShowRewardVideo();
        } else {
            rig.module->ShowInterstitialAd();
        }
        rig.seconds(5);
        EXPECT_EQ(rig.facade.seen, c.events);
    }
}

// A rewarded load that fails starts another run: up to eleven requests in one window, then
// a show ends at once, closed once.
TEST(AdMobServingTest, FailedRewardLoadsRetryWithinTheBudgetOfElevenRequests) {
    // Eleven loads of 0.25 s, one after another, take at least 2.75 s, so the 10 s below leave
    // room for a twelfth to appear if the budget did not stop it.
    AdMobRig rig(json{{"rewarded", {{"loads", {"no-fill"}}, {"latency", 0.25}}}});
    rig.started();
    rig.seconds(10);
    EXPECT_EQ(rig.loads(AdKind::Rewarded), 11u);
    EXPECT_EQ(rig.count("OnRewardFailedToLoad"), 11);
    rig.forget();
    // With the budget spent and no ad held, the show ends without a request or a failed-load
    // event.
    rig.module->ShowRewardVideo();
    rig.seconds(5);
    EXPECT_EQ(rig.loads(AdKind::Rewarded), 11u);
    EXPECT_EQ(rig.facade.seen, (Events{"OnRewardClosed"}));
    EXPECT_FALSE(rig.bridge().rewards.showPending);
}

TEST(AdMobServingTest, RewardWatchedToTheEndPaysThenClosesOnceAndLoadsTheNext) {
    AdMobRig rig(json{{"rewarded",
                       {{"latency", 0.25},
                        {"user", "watch"},
                        {"duration", 3},
                        {"userDelay", 1},
                        {"reward", {{"type", "coins"}, {"amount", 10}}}}}});
    rig.started();
    rig.forget();
    std::size_t routinesWhenClosed = 0;
    rig.facade.OnRewardClosed.add([&] { routinesWhenClosed = rig.engine.routines().count(); });
    rig.module->ShowRewardVideo();
    rig.seconds(10);
    // The reward is reported before the close, so a listener of the close can already count on it.
    EXPECT_EQ(rig.facade.seen,
              (Events{"OnRewardLoaded", "HideBanner", "OnRewardShown", "OnRewardImpression", "OnRewardPaid",
                      "OnRewardGiveReward(coins,10.000000)", "OnRewardClosed", "OnRewardLoaded"}));
    EXPECT_EQ(routinesWhenClosed, 1u) << "the next load run starts before the close is reported";
}

TEST(AdMobServingTest, BannerShowHideAndDestroy) {
    AdMobRig rig(json{{"banner", {{"latency", 0}, {"paid", {{"value", 1500}, {"currency", "USD"}}}}}});
    rig.started();
    rig.forget();
    rig.module->ShowBannerAd();
    EXPECT_EQ(rig.facade.seen, (Events{"OnBannerShown"})) << "nothing from the SDK inside the call";
    EXPECT_EQ(rig.sdk().visibleBanner(), nullptr);
    rig.frames(3);
    EXPECT_EQ(rig.facade.seen, (Events{"OnBannerShown", "OnBannerLoaded", "OnBannerImpression", "OnBannerPaid"}));
    EXPECT_NE(rig.sdk().visibleBanner(), nullptr);

    rig.forget();
    rig.module->HideBannerAd();
    EXPECT_EQ(rig.sdk().visibleBanner(), nullptr);
    // Showing again after a hide brings the banner back within the call and without a second load,
    // as the total of 2 at the end shows: one for the first show, one after the destroy.
    rig.module->ShowBannerAd();
    EXPECT_NE(rig.sdk().visibleBanner(), nullptr);
    rig.module->DestroyBannerAd();
    EXPECT_EQ(rig.sdk().visibleBanner(), nullptr);
    EXPECT_TRUE(rig.bridge().newAd);
    rig.frames(3);
    EXPECT_EQ(rig.facade.seen, (Events{"OnBannerClosed", "OnBannerShown", "OnBannerClosed"}));
    rig.module->ShowBannerAd();
    rig.frames(2);
    EXPECT_EQ(rig.loads(AdKind::Banner), 2u);
    EXPECT_NE(rig.sdk().visibleBanner(), nullptr);
}

// Banners are not preloaded, so after started() there is no view for either call to act on. Both
// still report a close, and neither makes a view: the load count stays 0.
TEST(AdMobServingTest, BannerHiddenOrDestroyedBeforeAnyViewOnlyReports) {
    AdMobRig rig(json::object());
    rig.started();
    rig.forget();
    rig.module->HideBannerAd();
    rig.module->DestroyBannerAd();
    rig.frames(2);
    EXPECT_EQ(rig.facade.seen, (Events{"OnBannerClosed", "OnBannerClosed"}));
    EXPECT_TRUE(rig.bridge().hidden);
    EXPECT_EQ(rig.loads(AdKind::Banner), 0u);
    EXPECT_EQ(reports(rig.http).back(), "1/0/3");
}

TEST(AdMobServingTest, ATapOnTheCloseButtonClosesAScriptedStayOnce) {
    AdMobRig rig(quickInterstitial({{"user", "stay"}}));
    rig.started();
    rig.module->ShowInterstitialAd();
    rig.seconds(2);
    ASSERT_NE(rig.sdk().fullScreen(), nullptr);
    rig.forget();
    const auto button = platform::adsdk::TestAdLayout::of(540, 960, platform::adsdk::AdSize::Banner()).closeButton;
    engine::InputSnapshot tap;
    // Touches count from the bottom left.
    engine::Touch touch;
    touch.phase = engine::TouchPhase::Began;
    // The layout counts from the top and touches from the bottom, so y is turned round in the 960
    // high screen: a point 25 below the top becomes 935.
    touch.position = {button.x + 5, 960 - (button.y + 5)};
    tap.touches.push_back(touch);
    rig.engine.frame(AdMobRig::kFrame, tap);
    EXPECT_TRUE(rig.facade.seen.empty());
    rig.frames(2);
    EXPECT_EQ(rig.sdk().fullScreen(), nullptr);
    EXPECT_EQ(rig.count("OnInterstitialClosed"), 1);
}

// Counts the touches the game's scripts see.
class GameInput : public engine::ComponentOf<GameInput> {
public:
    void update() override { seen += input().touchCount(); }
    int seen = 0;
};

// The SDK draws over the game and its UI, so what its ads take must reach neither: a tap on
// the banner clicks only the banner, a full-screen ad takes every touch, and once the ads
// are gone the game and the UI have their touches back.
TEST(AdMobServingTest, TouchesOnTheNetworkAdsReachNeitherTheGameNorTheUiBelow) {
    AdMobRig rig({{"banner", {{"latency", 0.25}, {"paid", nullptr}}},
                  {"interstitial", {{"latency", 0.25}, {"user", "stay"}, {"paid", nullptr}}}});
    rig.started();
    auto& game = rig.engine.scene().create("Game").add<GameInput>();
    // A title button across the bottom of the screen, under the banner.
    engine::Object& title = rig.engine.scene().create("Title");
    title.add<ui::Layer>().sortOrder = 30;
    title.add<ui::HitTesting>();
    engine::Object& start = rig.engine.scene().create("Start", &title);
    auto& rect = start.add<ui::Element>();
    // Stands at the middle of the bottom edge and spans the full width of 540, so the spot at x =
    // 20 beside the banner lies on the button too.
    rect.anchor = {0.5f, 0};
    rect.anchoredPosition = {0, 100};
    rect.size = {540, 200};
    int starts = 0;
    start.add<ui::Button>().addListener([&](engine::Object&) { ++starts; });
    const auto layout = platform::adsdk::TestAdLayout::of(540, 960, platform::adsdk::AdSize::Banner());

    // A whole tap: began, moved and ended at one place, a frame each. A game that sees it all
    // therefore counts 3, and a button is pressed once.
    auto tap = [&](float x, float yFromTop) {
        for (engine::TouchPhase phase : {engine::TouchPhase::Began, engine::TouchPhase::Moved, engine::TouchPhase::Ended}) {
            engine::InputSnapshot s;
            s.touches.push_back({0, phase, {x, 960 - yFromTop}});
            rig.engine.frame(AdMobRig::kFrame, s);
        }
    };
    // Checks both counters and sets them back to 0, so it belongs after each tap; a tap left
    // unchecked would add to the next one's numbers.
    auto expectTaken = [&](const char* what, int gameSees, int titleStarts) {
        SCOPED_TRACE(what);
        EXPECT_EQ(game.seen, gameSees);
        EXPECT_EQ(starts, titleStarts);
        game.seen = 0;
        starts = 0;
    };

    rig.module->ShowBannerAd();
    rig.seconds(1);
    ASSERT_NE(rig.sdk().visibleBanner(), nullptr);
    rig.forget();
    tap(layout.banner.x + layout.banner.w / 2, layout.banner.y + layout.banner.h / 2);
    EXPECT_EQ(rig.count("OnBannerClicked"), 1);
    expectTaken("the banner", 0, 0);
    // The game sees 0 here although no ad is hit: a touch that the button takes is kept from the
    // game too.
    tap(20, layout.banner.y + layout.banner.h / 2);
    expectTaken("the title button beside the banner", 0, 1);
    tap(270, 300);
    expectTaken("the game above", 3, 0);

    rig.module->ShowInterstitialAd();
    rig.seconds(2);
    ASSERT_NE(rig.sdk().fullScreen(), nullptr);
    rig.forget();
    tap(270, 500);
    EXPECT_EQ(rig.count("OnInterstitialClicked"), 1);
    expectTaken("the interstitial's picture", 0, 0);
    tap(20, 900);
    expectTaken("the interstitial over the title button", 0, 0);
    tap(layout.closeButton.x + 5, layout.closeButton.y + 5);
    rig.frames(2);
    EXPECT_EQ(rig.sdk().fullScreen(), nullptr);
    EXPECT_EQ(rig.count("OnInterstitialClosed"), 1);
    expectTaken("the close button", 0, 0);

    rig.module->DestroyBannerAd();
    tap(270, 300);
    expectTaken("the game, the ads gone", 3, 0);
    // The same point that clicked the banner at the start now presses the button beneath it.
    tap(layout.banner.x + layout.banner.w / 2, layout.banner.y + layout.banner.h / 2);
    expectTaken("the title button where the banner was", 0, 1);
}

// A hide supersedes the show: pending, it is never shown; on screen, it is taken off without
// a close of the module's own (the caller knows it is over).
TEST(AdMobServingTest, AHideCancelsTheShowWithoutAClose) {
    AdMobRig rig(quickInterstitial({{"user", "stay"}}));
    rig.started();
    rig.forget();
    rig.module->ShowInterstitialAd();
    // One frame is 0.125 s and the load takes 0.25 s, so the hide comes while the load is still
    // out; the 5 s after it give the late answer time to arrive.
    rig.frames(1);
    rig.module->HideInterstitial();
    rig.seconds(5);
    EXPECT_EQ(rig.count("OnInterstitialShown"), 0);
    EXPECT_EQ(rig.sdk().fullScreen(), nullptr);

    rig.module->ShowInterstitialAd();
    rig.seconds(2);
    ASSERT_NE(rig.sdk().fullScreen(), nullptr);
    rig.module->HideInterstitial();
    // Checked without running a frame: the ad leaves the screen inside the hide call.
    EXPECT_EQ(rig.sdk().fullScreen(), nullptr);
    rig.seconds(60);
    EXPECT_EQ(rig.count("OnInterstitialShown"), 1);
    EXPECT_EQ(rig.count("OnInterstitialClosed"), 0);
    rig.module->ShowInterstitialAd();  // the next show is accepted
    rig.seconds(2);
    EXPECT_EQ(rig.count("OnInterstitialShown"), 2);
}

}  // namespace
