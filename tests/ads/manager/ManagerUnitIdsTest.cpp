// A network module without one of its unit ids: it is made all the same (a warning names the
// missing id and, on the next line, the field to set here), banners and interstitials serve
// through it, and only a show of the kind without an id fails, closed as an unserved one.
#include "tests/ads/manager/ManagerFixture.h"

#include "ads/admob/AdMobAdModule.h"
#include "platform/Log.h"

using namespace orbel;

using namespace managertest;

namespace {

// Whether a line containing `first` is logged with `next` as the very next line.
bool loggedWithNext(const platform::LogCapture& log, const std::string& first, const std::string& next) {
    const std::vector<platform::LogCapture::Line> lines = log.lines();
    for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
        if (lines[i].text.find(first) != std::string::npos && lines[i + 1].text == next) return true;
    }
    return false;
}

TEST(ManagerUnitIds, ANetworkModuleWithoutARewardIdServesEverythingButRewards) {
    ScriptedAdServer web;
    const std::string network = "<Ads><Ad><Priority>1</Priority><Type>AdMob</Type></Ad></Ads>";
    for (int type = 0; type < 3; ++type) {
        web.set("GetAds:" + std::to_string(type), network);
        web.set("ServeAds:" + std::to_string(type), "<Served_Ad>AdMob</Served_Ad>");
    }
    platform::LogCapture log;
    ManagerRig start;
    start.modules = [&start] {
        ModuleFactory factory;
        const NetworkSdk sdk = NetworkSdk::simulated("behaviour.json", start.rig.engine);
        factory.add("AdMob", [sdk](const ModuleContext& context) -> std::unique_ptr<iAdModule> {
            return std::make_unique<AdMobAdModule>(context.handlers, context.host, context.device, sdk);
        });
        return factory;
    };
    std::ofstream(platform::assetPath() / "behaviour.json")
        << R"({"banner": {"latency": 0}, "interstitial": {"latency": 0, "user": "close", "userDelay": 0.1}})";
    start.start(ManagerRig::asset(web.base(), {web.site()}),
                nlohmann::json{{"AndroidBanner", "and-banner"},
                               {"AndroidInt", "and-int"},
                               {"AndroidReward", ""}});
    start.ready();
    EXPECT_EQ(start.manager().enabledAds(), (std::vector<std::string>{"AdMob"}));
    const std::string adMobFile = (platform::assetPath() / "settings" / "OrbelAdSettings.AdMob.json").string();
    EXPECT_TRUE(loggedWithNext(log,
                               "AdMobAdModule ERROR 01: AdMob has not been correctly implemented for Google\n"
                               "Please Add the correct Android Reward ID in \"Orbel Ads\" -> \"AdMob Settings\"",
                               "Here that is AndroidReward in " + adMobFile))
        << "the warning and the line after it";

    start.facade->ShowBanner();
    start.facade->ShowInterstitial();
    ASSERT_TRUE(start.pumpUntil([&] {
        return countOf(start.events, "OnInterstitialClosed") == 1 && countOf(start.events, "OnBannerShown") >= 1;
    }));
    EXPECT_EQ(countOf(start.events, "OnInterstitialShown"), 1);

    start.events.clear();
    start.facade->ShowRewardVideo();
    ASSERT_TRUE(start.pumpUntil([&] { return !start.events.empty(); }));
    start.chosen(&OrbelAdManager::selectingReward);
    // No reward shown; the close runs the manager's callback first, which brings the banner back.
    EXPECT_EQ(start.events, (std::vector<std::string>{"OnBannerShown", "OnRewardClosed"}));
    EXPECT_EQ(start.manager().currentShownReward(), "");
    EXPECT_TRUE(loggedWithNext(log,
                               "OrbelAdManager: AdMob refused to show a Reward: AdMobBridge ERROR 01: No Valid ID for "
                               "Reward Ad\nPlease Add the correct ID's in \"Orbel Ads\" -> \"AdMob Settings\"",
                               "Here that is AndroidReward (Google, Amazon) or iOSReward (Apple) in " + adMobFile));
    ASSERT_TRUE(start.rig.pumpUntilIdle());
    const std::vector<std::string> reports = web.reports();
    EXPECT_EQ(std::count(reports.begin(), reports.end(), "-1:2/3"), 1) << "the reward closed with source none";
    // The banner is still the network's.
    EXPECT_EQ(start.manager().currentShownBanner(), "AdMob");
}

}  // namespace
