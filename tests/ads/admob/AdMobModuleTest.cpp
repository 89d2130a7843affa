// Construction of the network provider: settings checks and their messages, which device's
// unit ids are used, refused SDK behaviour files, reuse of a living bridge, and start-up.
#include "tests/ads/admob/AdMobFixture.h"

#include <functional>

#include "ads/core/InvalidOperationError.h"
#include "platform/Log.h"

using namespace orbel;

using namespace admobtest;

namespace {

// Builds the provider over different settings assets and SDK behaviour files, then looks at what
// construction leaves behind: an InvalidOperationError, captured log lines, or a bridge object in
// the scene. The AdMobRig must outlive the checks, because its destructor puts the previous asset
// path back. A LogCapture has to exist before makeModule() runs to see the lines of construction.
// The later tests go on to run frames, since initialisation and loading take place there.
const std::string kWhere = " in \"Orbel Ads\" -> \"AdMob Settings\"";
const std::string kNotCorrect = "AdMobAdModule ERROR 01: AdMob has not been correctly implemented for ";

// Makes a module per row and expects the constructor to throw. Rows marked partial search the
// message for their text; the others compare the whole of it, so a changed word or line break
// fails them.
TEST(AdMobModuleTest, ConstructionFailsWithAClearErrorAndLeavesNothingInTheScene) {
    struct Case {
        const char* name;
        std::optional<json> admob;
        json behaviour;
        std::string message;  // the error's whole text, or a part of it (partial)
        bool partial = false;
        std::string behaviourFile = "behaviour.json";  // the SDK handed in ("": none)
    };
    const Case cases[] = {
        {"no settings asset", std::nullopt, json::object(),
         "AdMobAdModule ERROR 00: AdMob has not been implemented\nPlease Configure \"Orbel Ads\" -> \"AdMob "
         "Settings\" to implement"},
        {"behaviour with a negative latency",
         unitIds(),
         {{"interstitial", {{"latency", -1}}}},
         "\"interstitial.latency\" must not be negative",
         true},
        {"behaviour with an unknown ad type", unitIds(), {{"video", json::object()}}, "\"video\" is not an ad type", true},
        {"behaviour file missing", unitIds(), json::object(), "none-such.json", true, "adsdk/none-such.json"},
        {"no SDK handed in", unitIds(), json::object(),
         "AdMobAdModule ERROR 02: the ad SDK cannot be started: none was handed in", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AdMobRig rig(c.behaviour, c.admob);
        // Set between the rig's constructor and makeModule(), which is where networkSdk() reads
        // it. An empty name hands in a default NetworkSdk, and a path that was not written gives
        // the missing-file row.
        rig.behaviourFile = c.behaviourFile;
        platform::LogCapture log;
        try {
            rig.makeModule(Device::Google);
            ADD_FAILURE() << "constructed";
        } catch (const InvalidOperationError& e) {
            if (c.partial) {
                EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
            } else {
                EXPECT_EQ(std::string(e.what()), c.message);
            }
        }
        // Looked up after the throw: a bridge object left in the scene could be taken over by a
        // later module, as the reuse test below shows for a living one.
        EXPECT_EQ(rig.engine.scene().find(AdMobAdModule::kBridgeObjectName), nullptr);
    }
}

// The error carries two texts: what() is the general message, and setting() names the file to
// edit. The expected path comes from platform::assetPath(), which points at the rig's temporary
// folder until the rig is destroyed, so the rig stands outside the try block.
TEST(AdMobModuleTest, TheMissingAssetNamesItsFileHere) {
    AdMobRig rig(json::object(), std::nullopt);
    try {
        rig.makeModule(Device::Google);
        ADD_FAILURE() << "constructed";
    } catch (const InvalidOperationError& e) {
        EXPECT_EQ(e.setting(), "Here the settings asset \"OrbelAdSettings.AdMob\" is the file " +
                                   (platform::assetPath() / "settings" / "OrbelAdSettings.AdMob.json").string());
    }
}

// Empty unit ids are a warning: the module is made, and only a show of a kind without an id
// is refused, with the "No Valid ID" error and a line naming the fields to set.
TEST(AdMobModuleTest, EmptyUnitIdsWarnAndFailOnlyTheShowsOfTheirKinds) {
    json noAndroidIds = unitIds();
    noAndroidIds.erase("AndroidBanner");
    noAndroidIds.erase("AndroidInt");
    noAndroidIds.erase("AndroidReward");
    json noAmazonReward = unitIds();
    noAmazonReward["AndroidReward"] = "";
    json devNoStore = unitIds();
    devNoStore["DevTarget"] = "Development";
    // Where the rig puts the asset: the same temporary folder name in every case's line.
    const std::string adMobFile = "<assets>/settings/OrbelAdSettings.AdMob.json";
    // Swaps the temporary folder's path for a fixed marker. The loop ends because the marker does
    // not contain the path. The asset path is read at call time, so a rig must be alive.
    auto here = [](std::string line) {
        const std::string assets = platform::assetPath().string();
        for (std::size_t at; (at = line.find(assets)) != std::string::npos;) line.replace(at, assets.size(), "<assets>");
        return line;
    };
    struct Case {
        const char* name;
        json admob;
        Device device;
        std::vector<std::string> warnings;  // logged at construction, in order
        std::vector<bool> refused;          // banner, interstitial, reward
    };
    const Case cases[] = {
        {"Google without ids",
         noAndroidIds,
         Device::Google,
         {kNotCorrect + "Google\nPlease Add the correct Android Banner ID,Interstitial ID,Reward ID" + kWhere,
          "Here that is AndroidBanner, AndroidInt, AndroidReward in " + adMobFile},
         {true, true, true}},
        {"Amazon without a reward id",
         noAmazonReward,
         Device::Amazon,
         {kNotCorrect + "Amazon\nPlease Add the correct Android Reward ID" + kWhere,
          "Here that is AndroidReward in " + adMobFile},
         {false, false, true}},
        {"Development standing for no store: no ids, nothing checked", devNoStore, Device::Development, {},
         {true, true, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AdMobRig rig(json::object(), c.admob);
        platform::LogCapture log;
        rig.module = rig.makeModule(c.device);
        ASSERT_NE(rig.engine.scene().find(AdMobAdModule::kBridgeObjectName), nullptr);
        std::vector<std::string> warnings;
        for (const auto& line : log.lines()) {
            if (line.level == platform::LogLevel::Warning) warnings.push_back(here(line.text));
        }
        EXPECT_EQ(warnings, c.warnings);
        AdMobAdModule& module = *rig.module;
        const std::pair<std::string, std::function<void()>> shows[] = {
            {"Banner", [&] { module.ShowBannerAd(); }},
            {"Interstitial", [&] { module.ShowInterstitialAd(); }},
            {"Reward", [&] { module.ShowRewardVideo(); }}};
        for (std::size_t kind = 0; kind < 3; ++kind) {
            const std::string& kindName = shows[kind].first;
            SCOPED_TRACE(kindName);
            try {
                shows[kind].second();
                // Reached when the show did not throw. For Amazon without a reward id, the first
                // two kinds come here and Reward goes to the handler below, matching false, false,
                // true.
                EXPECT_FALSE(c.refused[kind]) << "shown without an id";
            } catch (const InvalidOperationError& e) {
                EXPECT_TRUE(c.refused[kind]) << e.what();
                EXPECT_EQ(std::string(e.what()), "AdMobBridge ERROR 01: No Valid ID for " + kindName +
                                                     " Ad\nPlease Add the correct ID's" + kWhere);
                // The settings fields shorten Interstitial to Int and keep the other names, so the
                // kinds give AndroidBanner, AndroidInt and AndroidReward. The hint names the iOS
                // field as well, even for a module made for Google or Amazon.
                const std::string field = kindName == "Interstitial" ? "Int" : kindName;
                EXPECT_EQ(here(e.setting()), "Here that is Android" + field + " (Google, Amazon) or iOS" + field +
                                           " (Apple) in " + adMobFile);
            }
        }
    }
}

TEST(AdMobModuleTest, BehaviourFileThatIsNotJsonIsRefused) {
    AdMobRig rig(json::object());
    // Overwrites the valid file the rig's constructor wrote with JSON that stops after a key. The
    // module needs the file at construction, so this has to come before makeModule().
    rig.writeText("behaviour.json", "{\"banner\": ");
    try {
        rig.makeModule();
        ADD_FAILURE() << "constructed";
    } catch (const InvalidOperationError& e) {
        EXPECT_NE(std::string(e.what()).find("behaviour.json: not valid JSON"), std::string::npos) << e.what();
    }
}

// Amazon shares the Android ids with Google, and Development takes the ids of the store named by
// DevTarget. Turning AndroidEnabled off changes nothing for Google: the ids are still handed to
// the bridge.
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
        // The ids of a store that was not chosen are not checked: the Development row lacks
        // AndroidBanner and must still log no missing-id error.
        EXPECT_EQ(log.count("ERROR 01"), 0);
    }
}

TEST(AdMobModuleTest, StartsPrimedThenInitialisesAndPreloadsBothFullScreenAds) {
    // An initLatency of 0.25 is two frames of 0.125 s, so the log must not mention initialisation
    // after the first frame and must hold the line after the second.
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
    // Made for Apple, yet the bridge keeps the Android banner id: a second module takes over the
    // bridge as it stands and does not apply the ids of its own device.
    AdMobAdModule second(*rig.handlers, rig.host, Device::Apple, rig.networkSdk());
    EXPECT_EQ(second.bridgeModule(), &rig.bridge());
    EXPECT_EQ(second.bridgeModule()->requestLimit, 3);
    EXPECT_EQ(second.bridgeModule()->bannerAdmobUnitId, "and-banner");
    EXPECT_EQ(log.count("AdMob Primed"), 1);
    // The same four frames in which the first module preloaded, so a second initialisation would
    // have had time to raise the count.
    rig.frames(4);
    EXPECT_EQ(rig.loads(AdKind::Interstitial), 1u);
}

TEST(AdMobModuleTest, OnceTheBridgeIsGoneOperationsAreLoggedAndFullScreenShowsCloseAtOnce) {
    AdMobRig rig(json::object());
    rig.started();
    // Takes the bridge away from under the module. From here on rig.bridge() is not used, because
    // it dereferences the module's bridge pointer.
    rig.engine.scene().remove(*rig.engine.scene().find(AdMobAdModule::kBridgeObjectName));
    rig.frames(1);
    rig.forget();
    platform::LogCapture log;
    rig.module->ShowBannerAd();
    rig.module->ShowInterstitialAd();
    rig.module->ShowRewardVideo();
    EXPECT_EQ(log.count("\"AdMobBridgeModule\" is gone"), 3);
    // The full-screen shows still report a close, so a caller waiting for one is not left hanging;
    // the banner show adds just its log line.
    EXPECT_EQ(rig.facade.seen, (std::vector<std::string>{"OnInterstitialClosed", "OnRewardClosed"}));
}

}  // namespace
