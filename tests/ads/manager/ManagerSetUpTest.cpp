// Set-up: the GetAds lists against the reference server and scripted answers, the modules
// they call for, the cache a later start falls back on, configuration errors, a module that
// cannot be made, and the forced source.
#include "tests/ads/manager/ManagerFixture.h"

#include "ads/core/InvalidOperationError.h"
#include "platform/Log.h"

using namespace orbel;

using namespace managertest;

namespace {

// The exact text of one log entry, with a line break inside it, so a single captured line holds
// both sentences. Tests compare it whole as well as count it, so a change to its wording or to the
// list of disabled modules has to be made here too.
const std::string kWarning =
    "OrbelAdManager Warning 02: Some Ad Modules are disabled, to enable them please remove the #undef in "
    "OrbelAdManager\nThe Modules are:  AppLovin";

// Builds the body of a GetAds answer. Priorities are strings and go in verbatim, without escaping,
// so a case can send text such as " -3 ", "+4" or "x1" to the number parser. A pair {"2", "AdMob"}
// becomes one Ad element with Priority 2 and Type AdMob, and the order of the pairs is kept.
std::string adList(const std::vector<std::pair<std::string, std::string>>& entries) {
    std::string xml = "<Ads>";
    for (const auto& [priority, type] : entries) {
        xml += "<Ad><Priority>" + priority + "</Priority><Type>" + type + "</Type></Ad>";
    }
    return xml + "</Ads>";
}

// Flattens a choice list to strings such as "AdMob=2" so that a failed comparison is readable. A
// missing list and an empty one both come out as an empty vector, so a test that cares about the
// difference must check has_value() separately.
std::vector<std::string> entries(const std::optional<OrbelAdManager::ChoiceList>& list) {
    std::vector<std::string> out;
    for (const ServedAd& entry : list.value_or(OrbelAdManager::ChoiceList{})) {
        out.push_back(entry.adType.value_or("<null>") + "=" + std::to_string(entry.Priority));
    }
    return out;
}

// Picks out the log lines that start with "Enabling ", in log order. rfind with position 0 can
// only match at the very start, so a line with the word further in is not taken. Comparing the
// result with a vector checks the order of enabling as well as the names.
std::vector<std::string> enablingLines(const platform::LogCapture& log) {
    std::vector<std::string> out;
    for (const auto& line : log.lines()) {
        if (line.text.rfind("Enabling ", 0) == 0) out.push_back(line.text);
    }
    return out;
}

using Names = std::vector<std::string>;

// With no server and no saved lists there is nothing to choose modules from, so set-up falls back
// to every supported provider, in supported order. The three lists must stay absent rather than
// empty, because an empty list means the server answered with nothing usable.
TEST(ManagerSetUp, FirstStartOfflineCreatesEverySupportedModule) {
    platform::LogCapture log;
    ManagerRig start;
    start.start(ManagerRig::asset(deadBase()));
    // Checked before ready() is called, so the warning must come from the start itself and not
    // from the end of set-up.
    EXPECT_EQ(log.count(kWarning), 1);
    // The warning keeps its text; the line after it names the setting that does it here.
    const std::vector<platform::LogCapture::Line> lines = log.lines();
    // An ASSERT, because the next checks index the first two lines and would read past the end of
    // a shorter log.
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[0].text, kWarning);
    EXPECT_EQ(lines[1].text, "Here that is the list DisabledModules in " +
                                 (platform::assetPath() / "settings" / "OrbelAdSettings.json").string());
    start.ready();
    EXPECT_FALSE(start.manager().localBannerType().has_value());
    EXPECT_FALSE(start.manager().localInterstitialType().has_value());
    EXPECT_FALSE(start.manager().localRewardType().has_value());
    EXPECT_EQ(start.manager().supportedAds(), (Names{"OrbelAds", "AdMob"}));
    EXPECT_EQ(start.manager().enabledAds(), (Names{"OrbelAds", "AdMob"}));
    EXPECT_EQ(enablingLines(log), (Names{"Enabling OrbelAds", "Enabling AdMob"}));
    // A request that failed must not leave a cache file behind, or the next offline start would
    // take it for a real answer.
    EXPECT_FALSE(start.data.exists("bannerAdType.dat"));
    EXPECT_TRUE(start.facade->CheckIfSourceEnabled(AdSource::AdMob));
    EXPECT_FALSE(start.facade->CheckIfSourceEnabled(AdSource::AppLovin));
}

// Two managers run one after the other on the same data folder. The first fills the cache from
// live answers, the second has only the cache, so equal results show that the lists were saved and
// read back.
TEST(ManagerSetUp, ReferenceServerListsSavedAndUsedByTheNextOfflineStart) {
    ReferenceServerRig server;
    // One list of each kind: two weighted entries, no entries at all, and a single entry whose
    // weight 0 makes it drop out. The last two must both end as present but empty lists.
    server.catalog["providers"] = {
        {"Banner", {{{"provider", "AdMob"}, {"weight", 2}}, {{"provider", "OrbelAds"}, {"weight", 1}}}},
        {"Interstitial", nlohmann::json::array()},
        {"Reward", {{{"provider", "AdMob"}, {"weight", 0}}}},
    };
    server.start();
    // Declared outside the inner block so that the folder outlives the first manager, which is
    // destroyed before the second one starts.
    DataFolderRig data;
    {
        ManagerRig first(&data);
        first.start(ManagerRig::asset(server.base()));
        first.ready();
        EXPECT_EQ(entries(first.manager().localBannerType()), (Names{"AdMob=2", "OrbelAds=1"}));
        ASSERT_TRUE(first.manager().localInterstitialType().has_value());
        EXPECT_TRUE(first.manager().localInterstitialType()->empty());
        // The only entry has weight 0: dropped, and the empty list is stored.
        ASSERT_TRUE(first.manager().localRewardType().has_value());
        EXPECT_TRUE(first.manager().localRewardType()->empty());
        // The order follows the banner list, AdMob first, and not the supported order OrbelAds,
        // AdMob that a start without lists gives.
        EXPECT_EQ(first.manager().enabledAds(), (Names{"AdMob", "OrbelAds"}));
    }
    // The three requests (side by side, so in any order), with the supported providers in order.
    std::vector<std::vector<std::pair<std::string, std::string>>> forms;
    for (const adserver::ReceivedRequest& request : server.server->requests()) {
        if (request.path == "/AppAds/GetAds.php") forms.push_back(request.fields());
    }
    ASSERT_EQ(forms.size(), 3u);
    // The requests arrive in no fixed order, so they are sorted by their second field, Ad_Type.
    // After that forms[type] is the request for that type, and the size check above makes the
    // indexing valid.
    std::sort(forms.begin(), forms.end(), [](const auto& a, const auto& b) { return a[1].second < b[1].second; });
    for (int type = 0; type < 3; ++type) {
        EXPECT_EQ(forms[type], (std::vector<std::pair<std::string, std::string>>{
                                   {"App", "skx-android"}, {"Ad_Type", std::to_string(type)}, {"Ad_Provider", "OrbelAds,AdMob"}}));
    }
    // From here the same address no longer answers, so whatever the second manager knows has to
    // come from the data folder.
    server.server->stop();
    ManagerRig second(&data);
    second.start(ManagerRig::asset(server.base()));
    second.ready();
    EXPECT_EQ(entries(second.manager().localBannerType()), (Names{"AdMob=2", "OrbelAds=1"}));
    // An empty list must survive the round trip as an empty list; if it were lost, it would look
    // like a request that had failed.
    EXPECT_TRUE(second.manager().localInterstitialType().has_value());
    EXPECT_EQ(second.manager().enabledAds(), (Names{"AdMob", "OrbelAds"}));
}

// Each case starts a new server, log and manager, so nothing cached by one case reaches the next.
// The three answers decide the lists, and the lists decide which modules are enabled.
TEST(ManagerSetUp, ScriptedAnswersMakeTheChoiceListsAndModules) {
    struct Case {
        const char* name;
        std::string banner, interstitial, reward;  // "" : HTTP 500
        // Whether the start is given AdMob settings. Without them AdMob is not supported on the
        // device, even when the server lists it.
        bool adMobSettings;
        Names banners;
        std::optional<Names> interstitials, rewards;  // nothing: no list
        Names enabled;
        Names enabling;
    };
    // In the second case both priorities are dropped, and the empty enabled list shows that the
    // banner list is present but empty: with no list at all, the supported modules would have been
    // made. In the third, "+4" and "\n3\t" parse as 4 and 3, and "Enabling" is logged for all
    // three names although only OrbelAds is made. In the fourth, the first Priority, 5, wins over
    // 9, while "x1" and the entry without a Type each discard the whole answer.
    const Case cases[] = {
        {"AdMob 2 and OrbelAds 1, no interstitial entry, reward fails",
         adList({{"2", "AdMob"}, {"1", "OrbelAds"}}), "<Ads/>", "", true, {"AdMob=2", "OrbelAds=1"}, Names{},
         std::nullopt, {"AdMob", "OrbelAds"}, {"Enabling AdMob", "Enabling OrbelAds"}},
        {"priorities 0 and -3 are dropped; the empty list makes no module",
         adList({{"0", "AdMob"}, {" -3 ", "OrbelAds"}}), "", "", true, {}, std::nullopt, std::nullopt, {}, {}},
        {"a provider the device does not support is logged, not made",
         adList({{"1", "AdMob"}, {"+4", "AppLovin"}, {"\n3\t", "OrbelAds"}}), "", "", false,
         {"AdMob=1", "AppLovin=4", "OrbelAds=3"}, std::nullopt, std::nullopt, {"OrbelAds"},
         {"Enabling AdMob", "Enabling AppLovin", "Enabling OrbelAds"}},
        {"entries at any depth, other elements ignored; a bad answer keeps nothing",
         "<X><Y><Ad a='1'><Type>AdMob</Type><Other/><Priority>5</Priority><Priority>9</Priority></Ad></Y></X>",
         adList({{"x1", "AdMob"}}), "<Ads><Ad><Priority>1</Priority></Ad></Ads>", true, {"AdMob=5"}, std::nullopt,
         std::nullopt, {"AdMob"}, {"Enabling AdMob"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedAdServer web;
        // The index is the Ad_Type number: 0 banner, 1 interstitial, 2 reward.
        const std::string* answers[] = {&c.banner, &c.interstitial, &c.reward};
        for (int type = 0; type < 3; ++type) {
            web.set("GetAds:" + std::to_string(type),
                    answers[type]->empty() ? Reply{500, "broken"} : Reply{200, *answers[type]});
        }
        platform::LogCapture log;
        ManagerRig start;
        start.start(ManagerRig::asset(web.base()),
                    c.adMobSettings ? std::optional<nlohmann::json>(nlohmann::json::object()) : std::nullopt);
        start.ready();
        EXPECT_EQ(entries(start.manager().localBannerType()), c.banners);
        // Presence is compared before content, since entries() would hide a missing list behind an
        // empty vector.
        EXPECT_EQ(start.manager().localInterstitialType().has_value(), c.interstitials.has_value());
        if (c.interstitials) { EXPECT_EQ(entries(start.manager().localInterstitialType()), *c.interstitials); }
        EXPECT_EQ(start.manager().localRewardType().has_value(), c.rewards.has_value());
        EXPECT_EQ(start.manager().enabledAds(), c.enabled);
        EXPECT_EQ(enablingLines(log), c.enabling);
        // The cache file exists exactly when the answer gave a list, even an empty one; a failed
        // or malformed answer writes nothing.
        EXPECT_EQ(start.data.exists("interstitialAdType.dat"), c.interstitials.has_value());
        // Holds for the whole table because no case has a usable reward answer. A new case with
        // one would need this check to depend on c.rewards.
        EXPECT_FALSE(start.data.exists("rewardAdType.dat"));
        if (c.interstitials) {
            // Only the first case gets here, and its interstitial list is empty, so the stored
            // file must load as an empty list.
            EXPECT_TRUE(start.data.load<std::vector<ServedAd>>("interstitialAdType.dat").empty());
        }
    }
}

// A Development device takes on the identity of its DevTarget, here Apple, throughout: the app id,
// the reported device, the settings flags and what is handed to the modules.
TEST(ManagerSetUp, DevelopmentWithAppleTargetUsesTheDevServerAndTheIosId) {
    ReferenceServerRig server;
    server.start();
    DataFolderRig data;
    SettingsAssetRig settings;
    // The ordinary server address is a dead one, so lists can only arrive if the manager uses
    // DevServer instead.
    nlohmann::json asset = SettingsAssetRig::complete(deadBase());
    asset["DevTarget"] = "Apple";
    asset["DevServer"] = server.base();
    settings.write(asset);
    // AdMob is enabled for iOS only, so its presence in supportedAds() shows that the Apple flag
    // was read. The temporary stream closes at the end of the statement, which puts the text on
    // disk before the manager is constructed.
    std::ofstream(platform::assetPath() / "settings" / "OrbelAdSettings.AdMob.json")
        << R"({"AndroidEnabled": false, "iOSEnabled": true})";
    EngineRig rig;
    RecordingFacade events;
    OrbelAdHandlers handlers(events, rig.host, Device::Development);
    ModuleWorld world;
    // Built by hand because the device is Development. The handlers and the module world are
    // declared before the manager, so they are destroyed after it.
    OrbelAdManager manager(rig.host, Device::Development, handlers, recordingFactory(world), kTestLimits);
    ASSERT_TRUE(rig.pumpUntil([&] { return manager.adsReady; }));
    EXPECT_EQ(manager.app(), "skx-ios");
    EXPECT_EQ(manager.currentDevice(), Device::Apple);
    EXPECT_EQ(manager.server.serverLoc, server.base());
    EXPECT_EQ(manager.supportedAds(), (Names{"OrbelAds", "AdMob"}));
    std::size_t getAds = 0;
    for (const adserver::ReceivedRequest& request : server.server->requests()) {
        if (request.path != "/AppAds/GetAds.php") continue;
        ++getAds;
        EXPECT_EQ(request.fields().at(0), (std::pair<std::string, std::string>{"App", "skx-ios"}));
    }
    EXPECT_EQ(getAds, 3u);
    ASSERT_NE(world.made["OrbelAds"], nullptr);
    // The module gets the resolved target, Apple, and not Development.
    EXPECT_EQ(world.made["OrbelAds"]->device, Device::Apple);
    EXPECT_EQ(world.made["OrbelAds"]->serverLoc, server.base());
}

// A missing or unusable settings asset and a missing app id both make the constructor throw. The
// message text is fixed, and the place to mend it travels separately in error.setting().
TEST(ManagerSetUp, ConfigurationErrorsFailTheConstructionAfterTheWarning) {
    const std::string hint = " in \"Orbel Ads\" -> \"Orbel Ads Settings\"";
    const std::string notCorrect = "OrbelAdManager ERROR 01: Orbel Ads has not been correctly implemented for ";
    const std::string notImplemented =
        "OrbelAdManager ERROR 00: Orbel Ads has not been implemented\nPlease Configure \"Orbel Ads\" -> \"Orbel Ads "
        "Settings\" to implement";
    struct Case {
        const char* name;
        std::optional<std::string> asset;  // the file's text; nothing: no asset
        Device device;
        std::string message;
        std::string field = "";  // the field the line after the error names
    };
    const Case cases[] = {
        {"no asset", std::nullopt, Device::Google, notImplemented},
        {"not valid JSON", "{\"AndroidAppId\": \"a\",", Device::Google, notImplemented},
        {"Google without id", R"({"iOSAppId": "i", "AmazonAppId": "z"})", Device::Google,
         notCorrect + "Google\nPlease Add the AndroidAppId" + hint, "AndroidAppId"},
        {"Apple without id", R"({"AndroidAppId": "a"})", Device::Apple, notCorrect + "Apple\nPlease Add the iOSAppId" + hint,
         "iOSAppId"},
        {"Amazon without id", R"({"AndroidAppId": "a"})", Device::Amazon,
         notCorrect + "Amazon\nPlease Add the AmazonAppId" + hint, "AmazonAppId"},
        {"Development stands for its target", R"({"DevTarget": "Apple", "AndroidAppId": "a"})", Device::Development,
         notCorrect + "Apple\nPlease Add the iOSAppId" + hint, "iOSAppId"},
    };
    EngineRig rig;
    RecordingFacade events;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DataFolderRig data;
        SettingsAssetRig settings;
        // A complete asset is written first, then the main settings file is overwritten or
        // removed. Opening the stream truncates the file, so nothing of the complete text is left
        // to supply a missing id.
        settings.write(SettingsAssetRig::complete(deadBase()));
        OrbelAdHandlers handlers(events, rig.host, Device::Google);
        const auto file = platform::assetPath() / "settings" / "OrbelAdSettings.json";
        if (c.asset) {
            std::ofstream(file) << *c.asset;
        } else {
            std::filesystem::remove(file);
        }
        platform::LogCapture log;
        ModuleWorld world;
        try {
            // Only c.device varies between the cases; the handlers stay on Google. The device
            // named in the message must therefore come from the manager's own argument, or from
            // DevTarget for Development.
            OrbelAdManager manager(rig.host, c.device, handlers, recordingFactory(world), kTestLimits);
            ADD_FAILURE() << "constructed";
        } catch (const InvalidOperationError& error) {
            EXPECT_EQ(std::string(error.what()), c.message);
            // The line logged after it names the file, and the field when one is missing.
            const std::string field = c.message.find("ERROR 00") != std::string::npos ? "" : c.field;
            EXPECT_EQ(error.setting(), field.empty() ? "Here the settings asset \"OrbelAdSettings\" is the file " +
                                                           file.string()
                                                     : "Here that is " + field + " in " + file.string());
        }
        // The disabled-modules warning is logged once in every case, even with no asset to read,
        // so it must not depend on the settings having been accepted.
        EXPECT_EQ(log.count(kWarning), 1);
        // Broken JSON throws the same message as a missing file, so this log line is what tells
        // the two apart.
        if (std::string(c.name) == "not valid JSON") { EXPECT_EQ(log.count("\"OrbelAdSettings\" is not valid JSON"), 1); }
    }
}

// A settings field that is present but malformed stops the start with std::invalid_argument. Only
// the field's name is looked for in the message, so the rest of its wording is free to change.
TEST(ManagerSetUp, MalformedSettingsFieldsAreRefusedByName) {
    struct Case {
        const char* field;
        nlohmann::json value;
    };
    // The first value has the right shape but holds a name that is not accepted; the second is a
    // bare string where a list of addresses is used elsewhere.
    const Case cases[] = {
        {"DisabledModules", {"AppLovin", "Unity"}},
        {"ConnectivityProbes", "http://127.0.0.1/"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        ManagerRig start;
        nlohmann::json asset = ManagerRig::asset(deadBase());
        asset[c.field] = c.value;
        try {
            start.start(asset);
            ADD_FAILURE() << "constructed";
        } catch (const std::invalid_argument& error) {
            EXPECT_NE(std::string(error.what()).find(c.field), std::string::npos) << error.what();
        }
    }
}

// One module failing to construct must not stop set-up or the other providers. The banner is then
// served by the failed provider and the interstitial by the working one, to show both outcomes in
// one run.
TEST(ManagerSetUp, AModuleThatCannotBeMadeIsLeftOutAndTheOthersServe) {
    ScriptedAdServer web;
    web.set("GetAds:0", Reply{404, "no"});
    web.set("ServeAds:0", "<Served_Ad>OrbelAds</Served_Ad>");
    web.set("ServeAds:1", "<Served_Ad>AdMob</Served_Ad>");
    platform::LogCapture log;
    ManagerRig start;
    // Has to be set before start(), because set-up makes the modules.
    start.world.failing = {"OrbelAds"};
    start.start(ManagerRig::asset(web.base()));
    start.ready();
    EXPECT_EQ(start.manager().enabledAds(), (Names{"AdMob"}));
    EXPECT_EQ(log.count("the OrbelAds module could not be made (OrbelAds ERROR 01: no unit id)"), 1);
    // A serve answer naming the failed provider does not try again: the banner stays idle.
    start.facade->ShowBanner();
    start.chosen(&OrbelAdManager::selectingBanner);
    EXPECT_EQ(start.manager().currentShownBanner(), "");
    // The count is still 1 after the banner choice named OrbelAds, so the failure was remembered
    // and not repeated.
    EXPECT_EQ(log.count("could not be made"), 1);
    start.facade->ShowInterstitial();
    start.chosen(&OrbelAdManager::selectingInterstitial);
    // The full list of module calls: the banner request reached no module at all.
    EXPECT_EQ(start.world.calls, (Names{"AdMob.ShowInterstitialAd"}));
    EXPECT_EQ(start.events, (Names{"OnInterstitialShown", "OnInterstitialClosed"}));
}

// A damaged cache file counts as no list for that ad type: it is logged once and set-up still
// completes.
TEST(ManagerSetUp, UnreadableCacheFileIsLoggedAndStartsWithoutThatList) {
    ManagerRig start;
    // Written before start(), so that the file is already there when the manager looks for saved
    // lists.
    start.data.writeRaw("bannerAdType.dat", "not a cache file");
    platform::LogCapture log;
    start.start(ManagerRig::asset(deadBase()));
    start.ready();
    EXPECT_FALSE(start.manager().localBannerType().has_value());
    EXPECT_EQ(log.count("cannot read the cache file"), 1);
    // The bytes are unchanged: a failed read neither deletes nor rewrites the file, and the dead
    // server gives no new list to save over it.
    EXPECT_EQ(start.data.bytes("bannerAdType.dat"), "not a cache file");
}

// One source at most is forced. Toggling another source replaces it, and toggling the same one
// again returns to none: none, AdMob, OrbelAds, none. There is no ready() call, so this has to
// work while set-up may still be running.
TEST(ManagerSetUp, ToggleAdForcesReplacesAndLifts) {
    ManagerRig start;
    start.start(ManagerRig::asset(deadBase()));
    OrbelAdManager& manager = start.manager();
    manager.ToggleAd(AdSource::AdMob);
    EXPECT_EQ(manager.forceSource, AdSource::AdMob);
    manager.ToggleAd(AdSource::OrbelAds);
    EXPECT_EQ(manager.forceSource, AdSource::OrbelAds);
    manager.ToggleAd(AdSource::OrbelAds);
    EXPECT_EQ(manager.forceSource, AdSource::none);
    // The same pair of toggles through the facade, which must reach the same manager state: the
    // second call lifts what the first one forced.
    start.facade->ToggleAdVender(AdSource::AdMob);
    start.facade->ToggleAdVender(AdSource::AdMob);
    EXPECT_EQ(manager.forceSource, AdSource::none);
}

}  // namespace
