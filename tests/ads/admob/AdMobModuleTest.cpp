// Construction of the network provider: settings checks and their messages, which device's
// unit ids are used, refused SDK behaviour files, reuse of a living bridge, and start-up.
#include "tests/ads/admob/AdMobFixture.h"

#include "ads/core/InvalidOperationError.h"
#include "platform/Log.h"

using namespace admobtest;

namespace {

const std::string kWhere = " in \"Orbel Ads\" -> \"AdMob Settings\"";
const std::string kNotCorrect = "AdMobAdModule ERROR 01: AdMob has not been correctly implemented for ";

TEST(AdMobModuleTest, ConstructionFailsWithAClearErrorAndLeavesNothingInTheScene) {
    json noAndroidIds = unitIds();
    noAndroidIds.erase("AndroidBanner");
    noAndroidIds.erase("AndroidInt");
    noAndroidIds.erase("AndroidReward");
    json noAmazonReward = unitIds();
    noAmazonReward["AndroidReward"] = "";
    json devNoStore = unitIds();
    devNoStore["DevTarget"] = "Development";
    json missingFile = unitIds();
    missingFile["SdkBehaviourFile"] = "adsdk/none-such.json";
    struct Case {
        const char* name;
        std::optional<json> admob;
        Device device;
        json behaviour;
        std::string message;  // the error's whole text, or a part of it (partial)
        std::string warning;  // a warning logged before, "" for none
        bool partial = false;
    };
    const Case cases[] = {
        {"no settings asset", std::nullopt, Device::Google, json::object(),
         "AdMobAdModule ERROR 00: AdMob has not been implemented\nPlease Configure \"Orbel Ads\" -> \"AdMob "
         "Settings\" to implement",
         ""},
        {"Google without ids", noAndroidIds, Device::Google, json::object(),
         kNotCorrect + "Google\nPlease Add the correct Android Banner ID,Interstitial ID,Reward ID" + kWhere,
         kNotCorrect + "Google\nPlease Add the correct Android Banner ID,Interstitial ID,Reward ID" + kWhere},
        {"Amazon without a reward id", noAmazonReward, Device::Amazon, json::object(),
         kNotCorrect + "Amazon\nPlease Add the correct Android Reward ID" + kWhere,
         kNotCorrect + "Amazon\nPlease Add the correct Android Reward ID" + kWhere},
        {"Development standing for no store", devNoStore, Device::Development, json::object(),
         "AdMobAdModule ERROR 01: AdMob has no unit ids for Development", "", true},
        {"behaviour with a negative latency",
         unitIds(),
         Device::Google,
         {{"interstitial", {{"latency", -1}}}},
         "\"interstitial.latency\" must not be negative",
         "",
         true},
        {"behaviour with an unknown ad type",
         unitIds(),
         Device::Google,
         {{"video", json::object()}},
         "\"video\" is not an ad type",
         "",
         true},
        {"behaviour file missing", missingFile, Device::Google, json::object(), "none-such.json", "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AdMobRig rig(c.behaviour, c.admob);
        platform::LogCapture log;
        try {
            rig.makeModule(c.device);
            ADD_FAILURE() << "constructed";
        } catch (const InvalidOperationError& e) {
            if (c.partial) {
                EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
            } else {
                EXPECT_EQ(std::string(e.what()), c.message);
            }
        }
        EXPECT_EQ(rig.engine.scene().find(AdMobAdModule::kBridgeObjectName), nullptr);
        if (!c.warning.empty()) {
            ASSERT_EQ(log.lines().size(), 1u);
            EXPECT_EQ(log.lines()[0].level, platform::LogLevel::Warning);
            EXPECT_EQ(log.lines()[0].text, c.warning);
        }
    }
}

TEST(AdMobModuleTest, BehaviourFileThatIsNotJsonIsRefused) {
    AdMobRig rig(json::object());
    rig.writeText("behaviour.json", "{\"banner\": ");
    try {
        rig.makeModule();
        ADD_FAILURE() << "constructed";
    } catch (const InvalidOperationError& e) {
        EXPECT_NE(std::string(e.what()).find("behaviour.json: not valid JSON"), std::string::npos) << e.what();
    }
}

TEST(AdMobModuleTest, TheDeviceChoosesTheUnitIds) {
    json devApple = unitIds();
    devApple["DevTarget"] = "Apple";
    devApple.erase("AndroidBanner");  // not looked at for Development
    json androidDisabled = unitIds();
    androidDisabled["AndroidEnabled"] = false;
    struct Case {
        const char* name;
        json admob;
        Device device;
        const char* banner;
        const char* interstitial;
        const char* reward;
    };
    const Case cases[] = {
        {"Google", unitIds(), Device::Google, "and-banner", "and-int", "and-reward"},
        {"Amazon", unitIds(), Device::Amazon, "and-banner", "and-int", "and-reward"},
        {"Apple", unitIds(), Device::Apple, "ios-banner", "ios-int", "ios-reward"},
        {"Development for Apple", devApple, Device::Development, "ios-banner", "ios-int", "ios-reward"},
        {"Google with the flag off", androidDisabled, Device::Google, "and-banner", "and-int", "and-reward"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AdMobRig rig(json::object(), c.admob);
        platform::LogCapture log;
        rig.module = rig.makeModule(c.device);
        EXPECT_EQ(rig.bridge().bannerAdmobUnitId, c.banner);
        EXPECT_EQ(rig.bridge().interstitialAdmobUnitId, c.interstitial);
        EXPECT_EQ(rig.bridge().rewardAdmobUnitId, c.reward);
        EXPECT_EQ(log.count("ERROR 01"), 0);
    }
}

TEST(AdMobModuleTest, StartsPrimedThenInitialisesAndPreloadsBothFullScreenAds) {
    AdMobRig rig(json{{"initLatency", 0.25}, {"interstitial", {{"latency", 0}}}, {"rewarded", {{"latency", 0}}}});
    platform::LogCapture log;
    rig.module = rig.makeModule();
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0].text, "AdMob Primed");
    rig.frames(1);  // 0.125 s
    EXPECT_EQ(log.count("AdMob Initilized"), 0);
    rig.frames(1);  // 0.25 s
    EXPECT_EQ(log.count("AdMob Initilized"), 1);
    rig.frames(4);
    EXPECT_EQ(rig.loads(AdKind::Interstitial), 1u);
    EXPECT_EQ(rig.loads(AdKind::Rewarded), 1u);
    EXPECT_EQ(rig.facade.seen, (std::vector<std::string>{"OnInterstitialLoaded", "OnRewardLoaded"}));
    EXPECT_TRUE(rig.bridge().adMobInterstitial);
    EXPECT_TRUE(rig.bridge().adMobRewardedAd);
}

TEST(AdMobModuleTest, ASecondModuleReusesTheLivingBridgeWithoutInitialisingAgain) {
    AdMobRig rig(json::object());
    platform::LogCapture log;
    rig.started();
    rig.bridge().requestLimit = 3;  // state that must survive
    AdMobAdModule second(*rig.handlers, rig.host, Device::Apple);
    EXPECT_EQ(second.bridgeModule(), &rig.bridge());
    EXPECT_EQ(second.bridgeModule()->requestLimit, 3);
    EXPECT_EQ(second.bridgeModule()->bannerAdmobUnitId, "and-banner");
    EXPECT_EQ(log.count("AdMob Primed"), 1);
    rig.frames(4);
    EXPECT_EQ(rig.loads(AdKind::Interstitial), 1u);
}

TEST(AdMobModuleTest, OnceTheBridgeIsGoneOperationsAreLoggedAndFullScreenShowsCloseAtOnce) {
    AdMobRig rig(json::object());
    rig.started();
    rig.engine.scene().remove(*rig.engine.scene().find(AdMobAdModule::kBridgeObjectName));
    rig.frames(1);
    rig.forget();
    platform::LogCapture log;
    rig.module->ShowBannerAd();
    rig.module->ShowInterstitialAd();
    rig.module->ShowRewardVideo();
    EXPECT_EQ(log.count("\"AdMobBridgeModule\" is gone"), 3);
    EXPECT_EQ(rig.facade.seen, (std::vector<std::string>{"OnInterstitialClosed", "OnRewardClosed"}));
}

}  // namespace
