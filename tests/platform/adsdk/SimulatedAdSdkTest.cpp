// The simulated SDK on a hand-driven clock: answers and events come from poll() only, in a
// later frame than their cause, once, never off the game thread, and nothing comes from a
// destroyed ad.
#include <gtest/gtest.h>

#include <thread>

#include "platform/Log.h"
#include "platform/video/Renderer.h"
#include "platform/adsdk/SimulatedAdSdk.h"
#include "platform/adsdk/SimulatedAds.h"
#include "platform/adsdk/TestAdArt.h"

using namespace platform::adsdk;

namespace {

// A clock advanced by hand and a log of what arrived, each line tagged with its frame.
struct Rig {
    // The SDK reads the time through a lambda that captures this, so a Rig has to stay at one
    // address for as long as its SDK is used.
    explicit Rig(const std::string& behaviourJson)
        : sdk(AdBehaviour::parse(behaviourJson, "test.json"), [this] { return time; }) {}

    // Time and frame number move before the poll, so that the poll sees the new frame. The default
    // step of 0.125 s is exact in binary: four frames make exactly 0.5 s, and the expected frame
    // numbers carry no rounding.
    void frame(double seconds = 0.125) {
        time.seconds += seconds;
        ++time.frame;
        sdk.poll();
    }
    void frames(int n, double seconds = 0.125) {
        for (int i = 0; i < n; ++i) frame(seconds);
    }
    // The frame prefix lets one string comparison check what arrived, in which order and when.
    void note(const std::string& what) { seen.push_back(std::to_string(time.frame) + ":" + what); }

    // The callbacks capture this Rig, so it has to outlive the ad's events.
    void record(FullScreenEvents& e) {
        e.opened = [this] { note("opened"); };
        e.impression = [this] { note("impression"); };
        e.paid = [this](const AdValue& v) { note("paid " + std::to_string(v.value) + " " + v.currencyCode); };
        e.clicked = [this] { note("clicked"); };
        e.closed = [this] { note("closed"); };
        e.failedToShow = [this](const AdError& error) { note("failedToShow " + error.toString()); };
    }
    // Runs frames until the answer arrives, giving up after 100, and returns null if no ad came.
    // With zero latency this uses one frame, so a show straight after it in a new Rig happens in
    // frame 1.
    std::shared_ptr<InterstitialAd> loadInterstitial() {
        std::shared_ptr<InterstitialAd> ad;
        sdk.loadInterstitial("int-unit", {},
                             [&](std::shared_ptr<InterstitialAd> a, std::optional<AdError>) { ad = a; });
        for (int i = 0; i < 100 && !ad; ++i) frame();
        if (ad) record(ad->events());
        return ad;
    }

    // Declared before sdk because members are constructed in this order and the SDK's clock reads
    // it.
    SdkTime time;
    SimulatedAdSdk sdk;
    std::vector<std::string> seen;
};

// Four loads are requested in frame 0 and take the script's answers in order. With 0.5 s latency
// and 0.125 s frames the answers are due in frame 4, where three arrive; the "never" load stays
// silent.
TEST(SimulatedAdSdkTest, LoadAnswersFollowTheScriptAfterTheLatencyAndNeverInsideTheCall) {
    Rig rig(R"({"interstitial": {"loads": ["no-fill", "error", "never", "fill"], "latency": 0.5,
                "error": {"code": 2, "message": "Network error."}}})");
    for (int i = 0; i < 4; ++i) {
        rig.sdk.loadInterstitial("int-unit", {}, [&rig](std::shared_ptr<InterstitialAd> ad, std::optional<AdError> e) {
            rig.note(ad ? "ad" : "none " + (e ? e->toString() : std::string("-")));
        });
    }
    EXPECT_TRUE(rig.seen.empty());
    rig.frames(3);  // 0.375 s
    EXPECT_TRUE(rig.seen.empty());
    rig.frame();  // 0.5 s
    EXPECT_EQ(rig.seen, (std::vector<std::string>{"4:none Code 3: No fill.", "4:none Code 2: Network error.", "4:ad"}));
    rig.frames(100);
    EXPECT_EQ(rig.seen.size(), 3u) << "the \"never\" load must stay unanswered";
    // Requests are counted, not answers, so the silent load is included.
    EXPECT_EQ(rig.sdk.loadsMade(AdKind::Interstitial), 4u);
}

TEST(SimulatedAdSdkTest, ZeroLatencyStillWaitsForTheNextFrame) {
    Rig rig(R"({"initLatency": 0, "interstitial": {"latency": 0}})");
    rig.frame();
    rig.sdk.initialize([&rig] { rig.note("initialised"); });
    // The request was made in frame 1, so zero latency still means frame 2 at the earliest,
    // however often frame 1 is polled.
    rig.sdk.poll();  // a second poll in the same frame delivers nothing
    EXPECT_TRUE(rig.seen.empty());
    rig.frame();
    EXPECT_EQ(rig.seen, std::vector<std::string>{"2:initialised"});
}

// The ad is shown in frame 1, at 0.125 s. Opened, impression and paid follow in frame 2. The
// user's delay of 1 s runs from the show, so the click comes at 1.125 s, frame 9, and the close
// 0.5 s later in frame 13.
TEST(SimulatedAdSdkTest, InterstitialShowRunsItsEventsOnceEachInOrder) {
    Rig rig(
        R"({"interstitial": {"latency": 0, "user": "click", "userDelay": 1, "paid": {"value": 12000, "currency": "EUR"}}})");
    auto ad = rig.loadInterstitial();
    ASSERT_TRUE(ad);
    EXPECT_TRUE(ad->canShow());
    ad->show();
    EXPECT_FALSE(ad->canShow());
    // Nothing is reported from inside show(), although the ad already counts as the full-screen
    // one in the next check.
    EXPECT_TRUE(rig.seen.empty());
    ASSERT_NE(rig.sdk.fullScreen(), nullptr);
    rig.frames(20);
    EXPECT_EQ(rig.seen,
              (std::vector<std::string>{"2:opened", "2:impression", "2:paid 12000 EUR", "9:clicked", "13:closed"}));
    EXPECT_EQ(rig.sdk.fullScreen(), nullptr);
    // The clock stands at frame 21 here, so the refusal arrives through failedToShow in frame 22.
    ad->show();  // an ad is shown once
    rig.frame();
    EXPECT_EQ(rig.seen.back(), "22:failedToShow Code 1: The ad has already been shown.");
}

// Shown at 0.125 s, the scripted close is due at 0.325 s and so falls in frame 3, at 0.375 s. The
// tap is made in frame 2 and its close is also delivered in frame 3, so the two meet.
TEST(SimulatedAdSdkTest, ATapAndTheScriptedUserCloseOnlyOnce) {
    Rig rig(R"({"interstitial": {"latency": 0, "user": "close", "userDelay": 0.2, "paid": null}})");
    auto ad = rig.loadInterstitial();
    ASSERT_TRUE(ad);
    ad->show();
    rig.frame();
    auto close = TestAdLayout::of(540, 960, AdSize::Banner()).closeButton;
    EXPECT_TRUE(rig.sdk.tap(close.x + 1, close.y + 1));  // due in the same frame as the scripted close
    rig.frames(10);
    EXPECT_EQ(std::count(rig.seen.begin(), rig.seen.end(), "3:closed"), 1);
    // Opened, impression and one close; "paid" is null and adds no line.
    EXPECT_EQ(rig.seen.size(), 3u);
}

TEST(SimulatedAdSdkTest, ADestroyedAdSendsNothingFurther) {
    Rig rig(R"({"interstitial": {"latency": 0, "user": "close", "userDelay": 1}})");
    auto ad = rig.loadInterstitial();
    ASSERT_TRUE(ad);
    ad->show();
    // Destroyed in the same frame as the show, while its opening events are still waiting for the
    // next poll. They have to be dropped.
    ad->destroy();
    EXPECT_EQ(rig.sdk.fullScreen(), nullptr);
    EXPECT_FALSE(ad->canShow());
    rig.frames(30);
    EXPECT_TRUE(rig.seen.empty());
    // Unlike a second show of a live ad, this does not even report failedToShow.
    ad->show();
    rig.frames(2);
    EXPECT_TRUE(rig.seen.empty());
}

// The video lasts 3 s and the user acts after 1 s. Closing then loses the reward, while a click
// leaves the video running to its end and the reward is still paid before the close.
TEST(SimulatedAdSdkTest, RewardedVideoPaysOnlyWhenWatchedToTheEnd) {
    struct Case {
        const char* user;
        std::vector<std::string> events;
    };
    const Case cases[] = {
        {"watch", {"opened", "reward coins 10", "closed"}},
        {"close", {"opened", "closed"}},
        {"click", {"opened", "clicked", "reward coins 10", "closed"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.user);
        Rig rig(std::string(R"({"rewarded": {"latency": 0, "paid": null, "duration": 3, "userDelay": 1, "user": ")") +
                c.user + "\"}}");
        std::shared_ptr<RewardedAd> ad;
        rig.sdk.loadRewarded("rew-unit", {}, [&](std::shared_ptr<RewardedAd> a, std::optional<AdError>) { ad = a; });
        // Latency is 0, so the next frame brings the ad.
        rig.frame();
        ASSERT_TRUE(ad);
        std::vector<std::string> events;
        ad->events().opened = [&] { events.push_back("opened"); };
        ad->events().clicked = [&] { events.push_back("clicked"); };
        ad->events().closed = [&] { events.push_back("closed"); };
        // The reward comes through the callback given to show(), not through events(). Writing
        // both to one list checks their order.
        ad->show([&](const Reward& r) { events.push_back("reward " + r.type + " " + std::to_string(int(r.amount))); });
        // 60 frames are 7.5 s, well past the end of the video.
        rig.frames(60);
        EXPECT_EQ(events, c.events);
    }
}

// The latency of 0.2 s ends in frame 2, at 0.25 s, and impression and paid follow a frame later.
// The user's 0.5 s count from the load, giving the click at 0.75 s, frame 6. What the click opened
// closes 1 s later in frame 14.
TEST(SimulatedAdSdkTest, BannerLoadsReportsAndIsClickedByTheScriptedUser) {
    Rig rig(
        R"({"banner": {"latency": 0.2, "user": "click", "userDelay": 0.5, "paid": {"value": 1500, "currency": "USD"}}})");
    auto banner = rig.sdk.createBanner("ban-unit", AdSize::Banner(), AdPosition::Bottom);
    BannerEvents& e = banner->events();
    e.loaded = [&] { rig.note("loaded"); };
    e.impression = [&] { rig.note("impression"); };
    e.paid = [&](const AdValue& v) { rig.note("paid " + std::to_string(v.value)); };
    e.clicked = [&] { rig.note("clicked"); };
    e.opened = [&] { rig.note("opened"); };
    e.closed = [&] { rig.note("closed"); };
    banner->load({});
    // A banner is not visible on request alone; its load has to be answered first.
    EXPECT_EQ(rig.sdk.visibleBanner(), nullptr);
    rig.frames(20);
    EXPECT_EQ(rig.seen, (std::vector<std::string>{"2:loaded", "3:impression", "3:paid 1500", "6:clicked", "6:opened",
                                                  "14:closed"}));
    // The closed event ends what the click opened, not the banner, which stays up until it is
    // hidden or destroyed.
    EXPECT_NE(rig.sdk.visibleBanner(), nullptr);
    banner->hide();
    EXPECT_EQ(rig.sdk.visibleBanner(), nullptr);
    banner->show();
    EXPECT_NE(rig.sdk.visibleBanner(), nullptr);
    banner->destroy();
    EXPECT_EQ(rig.sdk.visibleBanner(), nullptr);
}

// What takes touches is what tap() acts on: nothing at first, the banner's rectangle once
// it shows, the whole screen while a full-screen ad is up, and nothing once all are gone.
TEST(SimulatedAdSdkTest, TouchAreasAreWhereTapsAct) {
    Rig rig(R"({"banner": {"latency": 0, "paid": null}, "interstitial": {"latency": 0, "paid": null}})");
    const PixelRect bannerRect = TestAdLayout::of(540, 960, AdSize::Banner()).banner;
    // The size check is fatal because the lines after it dereference the optional. In a lambda it
    // leaves only the lambda, so the test itself goes on.
    auto expectAreas = [&](bool fullScreen, bool banner) {
        const AdSdk::TouchAreas areas = rig.sdk.touchAreas();
        EXPECT_EQ(areas.fullScreen, fullScreen);
        ASSERT_EQ(areas.banner.has_value(), banner);
        if (banner) {
            EXPECT_EQ(areas.banner->x, bannerRect.x);
            EXPECT_EQ(areas.banner->y, bannerRect.y);
            EXPECT_EQ(areas.banner->w, bannerRect.w);
            EXPECT_EQ(areas.banner->h, bannerRect.h);
        }
    };
    expectAreas(false, false);
    EXPECT_FALSE(rig.sdk.tap(270, 950));

    auto banner = rig.sdk.createBanner("ban-unit", AdSize::Banner(), AdPosition::Bottom);
    banner->load({});
    rig.frames(2);
    expectAreas(false, true);
    EXPECT_TRUE(rig.sdk.tap(bannerRect.x + 1, bannerRect.y + 1));
    // This point is outside the banner's rectangle. The same point is taken further down, once a
    // full-screen ad covers the screen.
    EXPECT_FALSE(rig.sdk.tap(270, 100));

    auto ad = rig.loadInterstitial();
    ASSERT_TRUE(ad);
    ad->show();
    // Checked without a frame in between: the areas change at the call to show(). The banner's
    // rectangle is still reported underneath the full-screen ad.
    expectAreas(true, true);
    EXPECT_TRUE(rig.sdk.tap(270, 100));

    ad->destroy();
    banner->destroy();
    // Destroying the ads clears their areas at once, again without a poll.
    expectAreas(false, false);
}

TEST(SimulatedAdSdkTest, CallsOffTheGameThreadAreRefused) {
    platform::LogCapture log;
    Rig rig(R"({"interstitial": {"latency": 0}})");
    bool answered = false;
    rig.sdk.loadInterstitial("int-unit", {},
                             [&](std::shared_ptr<InterstitialAd>, std::optional<AdError>) { answered = true; });
    // Advances the frame by hand, because rig.frame() would poll on this thread and deliver the
    // answer before the other thread tries.
    rig.time.frame += 1;
    std::thread other([&] {
        rig.sdk.poll();
        rig.sdk.loadInterstitial("int-unit", {}, [&](std::shared_ptr<InterstitialAd>, std::optional<AdError>) {});
    });
    // Joined before the checks, so the flag and the log are read after the other thread has
    // finished.
    other.join();
    EXPECT_FALSE(answered);
    // One message for the refused poll and one for the refused load.
    EXPECT_EQ(log.count("off the game thread"), 2);
    // The refused poll must not have used up the frame: the answer is still waiting and arrives in
    // this first accepted poll.
    rig.sdk.poll();
    EXPECT_TRUE(answered);
    // The load from the other thread was turned away before being counted.
    EXPECT_EQ(rig.sdk.loadsMade(AdKind::Interstitial), 1u);
}

TEST(SimulatedAdSdkTest, AnEmptyUnitIdFailsTheLoad) {
    Rig rig("{}");
    std::optional<AdError> error;
    // The failure comes through the normal callback, with a null ad and an error, and needs no
    // more than one frame to arrive.
    rig.sdk.loadRewarded("", {}, [&](std::shared_ptr<RewardedAd> ad, std::optional<AdError> e) {
        EXPECT_FALSE(ad);
        error = e;
    });
    rig.frame();
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code, 1);
}

}  // namespace
