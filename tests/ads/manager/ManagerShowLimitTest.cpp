// The bound on a full-screen show: from the moment the game asks, it hears the shown or the
// close within the manager's show limit, whatever the server does during set-up and the
// serving decision; set-up asks for its three lists side by side; and a provider whose own
// request runs to the request limit still shows, every time.
#include "tests/ads/manager/ManagerFixture.h"

#include "platform/Log.h"

using namespace orbel;

using namespace managertest;

namespace {



double realNow(ManagerRig& start) { return start.rig.engine.time().realSecondsExact(); }

TEST(ManagerShowLimit, AShowAskedDuringSetUpEndsWithinTheLimitInEveryServerFault) {
    struct Fault {
        const char* name;
        std::optional<Reply> reply;  // nothing: no server listens at all
    };
    const Fault faults[] = {
        {"hang", Reply{200, "", Reply::Shape::Hang}},
        {"trickle", Reply{200, "", Reply::Shape::Trickle}},
        {"500", Reply{500, "broken"}},
        {"not XML", Reply{200, "<<<"}},
        {"refused", std::nullopt},
    };
    for (const Fault& fault : faults) {
        SCOPED_TRACE(fault.name);
        ScriptedAdServer web;
        // Every request the decision waits for takes the fault: the three lists, the probe of
        // the server, the choice and the probes of the public sites.
        for (const char* key : {"GetAds:0", "GetAds:1", "GetAds:2", "probe", "ServeAds:1", "site"}) {
            if (fault.reply) web.set(key, *fault.reply);
        }
        const std::string server = fault.reply ? web.base() : deadBase();
        platform::LogCapture quiet;
        ManagerRig start;
        start.start(ManagerRig::asset(server, {server + "site"}));
        const double asked = realNow(start);
        start.facade->ShowInterstitial();  // set-up has only begun
        double heard = -1;
        start.facade->OnInterstitialClosed.add([&] { heard = realNow(start); });
        start.facade->OnInterstitialShown.add([&] { heard = realNow(start); });
        ASSERT_TRUE(start.pumpUntil([&] { return heard >= 0; }));
        const double frame = 1.0 / 60.0;
        EXPECT_LE(heard - asked, start.manager().showLimitSeconds + frame);
        EXPECT_EQ(countOf(start.events, "OnInterstitialClosed"), 1);
        // What was still on its way ends without a second close, and the slot is free again.
        ASSERT_TRUE(start.pumpUntil([&] { return start.manager().adsReady && !start.manager().selectingInterstitial(); }));
        start.frames(120);
        EXPECT_EQ(countOf(start.events, "OnInterstitialClosed"), 1);
        EXPECT_EQ(start.manager().currentShownInterstitial(), "");
    }
}

TEST(ManagerShowLimit, SetUpAsksForTheThreeListsSideBySide) {
    ScriptedAdServer web;
    for (const char* key : {"GetAds:0", "GetAds:1", "GetAds:2"}) web.set(key, Reply{200, "", Reply::Shape::Hang});
    platform::LogCapture quiet;
    ManagerRig start;
    // Requests that would wait far longer than this test for a hung answer: one after the
    // other, only the first would ever reach the server.
    start.limits = {30.0, 30.0, platform::kAnswerLimits.maxBodyBytes};
    start.start(ManagerRig::asset(web.base(), {web.site()}));
    auto arrived = [&] { return web.arrivals("GetAds:0") + web.arrivals("GetAds:1") + web.arrivals("GetAds:2"); };
    EXPECT_TRUE(start.rig.pumpUntil([&] { return arrived() == 3; }, std::chrono::seconds(2)))
        << arrived() << " of the three lists asked for";
    EXPECT_FALSE(start.manager().adsReady);
}

TEST(ManagerShowLimit, AProviderWhoseFetchRunsToTheRequestLimitStillShows) {
    // AdMob is forced (so the decision itself waits for nothing), its module is made only then
    // and fetches for a whole request limit before it can show: the watch, strictly longer
    // than a request, never closes it first.
    ScriptedAdServer web;
    const std::string houseOnly = "<Ads><Ad><Priority>1</Priority><Type>OrbelAds</Type></Ad></Ads>";
    for (int type = 0; type < 3; ++type) web.set("GetAds:" + std::to_string(type), houseOnly);
    platform::LogCapture quiet;
    ManagerRig start;
    start.world.fetchSeconds = kTestLimits.totalSeconds;
    start.world.fullScreen = ModuleWorld::FullScreen::ShowThenWait;
    start.start(ManagerRig::asset(web.base(), {web.site()}));
    start.ready();
    ASSERT_EQ(start.module("AdMob"), nullptr);
    start.facade->ToggleAdVender(AdSource::AdMob);
    start.facade->ShowInterstitial();
    ASSERT_TRUE(start.pumpUntil([&] { return !start.events.empty(); }));
    EXPECT_EQ(start.events, (std::vector<std::string>{"OnInterstitialShown"}));
    start.module("AdMob")->closeInterstitial();
    EXPECT_EQ(start.events, (std::vector<std::string>{"OnInterstitialShown", "OnInterstitialClosed"}));
}

}  // namespace
