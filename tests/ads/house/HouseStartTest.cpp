// Start-up against the reference ad server: the app list with its icons, the installed-app
// text, both catalogues with their images, what is written when, and starts in a row.
#include "tests/ads/house/HouseFixture.h"

#include "ads/core/InvalidOperationError.h"
#include "platform/Log.h"

using namespace orbel;

using namespace housetest;

namespace {

// A start fetches the app list first, then both catalogues and one serve per ad type side by side,
// and stores its lists in files. Starts within one test share the data folder, so a later start
// shows what the cache saves and what a refresh changes. The ids below are in the server's order,
// which the module's lists and files have to keep; each app has one banner and one interstitial.
const std::vector<std::string> kSiblings = {"zapbloom", "cobaltkites", "tumblerock", "voltwisp", "glimmerfen"};
const std::vector<std::string> kBanners = {"banner-zapbloom", "banner-cobaltkites", "banner-tumblerock",
                                           "banner-voltwisp", "banner-glimmerfen"};
const std::vector<std::string> kInterstitials = {"interstitial-zapbloom", "interstitial-cobaltkites",
                                                 "interstitial-tumblerock", "interstitial-voltwisp",
                                                 "interstitial-glimmerfen"};

// The server has to run before the first rig is built. A test that changes the catalogue starts it
// again, which also empties its list of received requests.
class HouseStart : public ::testing::Test {
protected:
    void SetUp() override { web.start(); }
    DataFolderRig data;
    ReferenceServerRig web;
};

// No asset at all gives error 00; an asset without the id for the device gives 01 and names the
// missing field. The error leaves the constructor as an exception, so there is no module
// afterwards, and no request may have been sent by then.
TEST_F(HouseStart, ConfigurationErrorsFailTheConstructionAfterTheFirstLogLine) {
    const std::string hint = " in \"Orbel Ads\" -> \"Orbel Ads Settings\"";
    struct Case {
        const char* name;
        bool asset;
        OrbelDatabaseIds::Device device;
        std::string message;
    };
    const Case cases[] = {
        {"no asset", false, OrbelDatabaseIds::Device::Google,
         "OrbelAdModule ERROR 00: Orbel Ads has not been implemented\nPlease Configure \"Orbel Ads\" -> \"Orbel Ads "
         "Settings\" to implement"},
        {"Google without id", true, OrbelDatabaseIds::Device::Google,
         "OrbelAdModule ERROR 01: Orbel Ads has not been correctly implemented for Google\nPlease Add the "
         "AndroidAppId" + hint},
        {"Apple without id", true, OrbelDatabaseIds::Device::Apple,
         "OrbelAdModule ERROR 01: Orbel Ads has not been correctly implemented for Apple\nPlease Add the iOSAppId" +
             hint},
    };
    EngineRig rig;
    RecordingFacade facade;
    SettingsAssetRig handlerSettings;
    // The handlers are built once from complete settings, so within a case only the module's
    // construction is left to fail.
    handlerSettings.write(ModuleRig::asset(web.base()));
    OrbelAdHandlers handlers(facade, rig.host, OrbelDatabaseIds::Device::Google);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SettingsAssetRig asset;
        // Names a server but neither app id, so the same asset fails for both devices.
        if (c.asset) asset.write({{"TargetServer", web.base()}});
        platform::LogCapture log;
        try {
            OrbelAdModule module(rig.host, handlers, c.device, web.base(),
                                 std::make_shared<RecordingHouseAdViews>(rig.host));
            ADD_FAILURE() << "constructed";
        } catch (const InvalidOperationError& e) {
            EXPECT_EQ(std::string(e.what()), c.message);
        }
        ASSERT_FALSE(log.lines().empty());
        // As this is the last line, the error itself is thrown and not logged.
        EXPECT_EQ(log.lines().back().text, "Orbel Ads Initilized");  // after the app-check set-up
    }
    EXPECT_EQ(web.requestsTo("/AppAds"), 0u);
}

// One start is checked in three places: the module's lists, the files and the server's requests.
// Versions, priorities, delays and picture bytes are compared with the server's own catalogue, so
// the test still holds when those values are edited there.
TEST_F(HouseStart, FirstStartCachesAppsAndBothCataloguesWithTheirImages) {
    ModuleRig start(web.base());
    start.settle();
    const OrbelAdModule& module = *start.module;
    EXPECT_EQ(module.device(), "Google");
    EXPECT_EQ(module.appId(), "skitterax-android");

    ASSERT_TRUE(module.localApps.has_value());
    EXPECT_EQ(appIds(*module.localApps), kSiblings);
    for (const OrbelApps& app : *module.localApps) {
        SCOPED_TRACE(*app.adId);
        EXPECT_EQ(app.appId, "com.orbel." + *app.adId);
        EXPECT_EQ(app.iconVersion, 1);
        ASSERT_TRUE(app.appIcon.has_value());
        EXPECT_EQ(web.server->catalog().image("icon-" + *app.adId + ".png")->bytes, *app.appIcon);
        // No app was put on the device in this test, so none of the siblings may be marked.
        EXPECT_FALSE(app.isInstalled);
    }
    EXPECT_EQ(start.bannerIds(), kBanners);
    EXPECT_EQ(start.interstitialIds(), kInterstitials);
    const OrbelAdModule::AdRecord zap = start.banner("banner-zapbloom");
    const nlohmann::json& entry = web.house("banners", "banner-zapbloom");
    EXPECT_EQ(zap->Ad_Link, "https://play.google.com/store/apps/details?id=com.orbel.zapbloom");
    EXPECT_EQ(zap->Ad_Version, entry["version"]);
    EXPECT_EQ(zap->Ad_Priority, entry["priority"]);
    EXPECT_EQ(zap->Ad_Width, 700);
    EXPECT_EQ(zap->Ad_Height, 100);
    // The JSON number is read as a float to match the field, and the comparison allows for
    // rounding.
    EXPECT_FLOAT_EQ(zap->Banner_Delay, entry["delay"].get<float>());
    EXPECT_EQ(*zap->Ad_Banner, web.server->catalog().image("banner-zapbloom.png")->bytes);
    EXPECT_EQ(*zap->Ad_Animated, web.server->catalog().image("banner-zapbloom-sheet.png")->bytes);

    // What memory holds is what the files hold. No sibling is installed: nothing to store.
    EXPECT_EQ(data.load<std::vector<OrbelApps>>("localApps.dat"), *module.localApps);
    EXPECT_EQ(data.load<std::vector<OrbelLocalAd>>("localBannerAds.dat").size(), 5u);
    EXPECT_EQ(data.load<std::vector<OrbelLocalAd>>("localInterstitialAds.dat")[4].Ad_Id, kInterstitials[4]);
    EXPECT_FALSE(data.exists("installedApps.dat"));
    // Both first choices were made by the server.
    ASSERT_TRUE(module.currentOrbelBanner);
    ASSERT_TRUE(module.currentOrbelInterstitial);
    // One for each ad type and no more, since nothing has been shown that would call for another
    // ad.
    EXPECT_EQ(web.requestsTo("/AppAds/ServeOrbelAds.php"), 2u);
}

// The first request goes out before any installed-app text is known, so its List_Of_Apps is empty.
// The apps in the answer are then looked up on the device, and the four later requests carry the
// new text. They can do so only because they wait for the app list.
TEST_F(HouseStart, RequestsCarryTheirFieldsInOrderAndTheRefreshedInstalledApps) {
    data.installApps({"com.orbel.cobaltkites", "com.orbel.zapbloom"});
    ModuleRig start(web.base());
    start.settle();
    // List order, not the device's order.
    EXPECT_EQ(start.module->installedApps, "com.orbel.zapbloom,com.orbel.cobaltkites");
    EXPECT_EQ(data.load<std::string>("installedApps.dat"), "com.orbel.zapbloom,com.orbel.cobaltkites");
    using Fields = std::vector<std::pair<std::string, std::string>>;
    std::vector<std::pair<std::string, Fields>> forms;
    for (const adserver::ReceivedRequest& request : web.server->requests()) {
        // Image downloads are not POST requests, so only the five forms remain.
        if (request.method == "POST") forms.emplace_back(request.path, request.fields());
    }
    const std::string csv = "com.orbel.zapbloom,com.orbel.cobaltkites";
    const std::vector<std::pair<std::string, Fields>> expected = {
        {"/AppAds/GetOrbelApps.php", {{"App", "skitterax-android"}, {"Device", "Google"}, {"List_Of_Apps", ""}}},
        {"/AppAds/GetOrbelAds.php",
         {{"App", "skitterax-android"}, {"Ad_Type", "0"}, {"Device", "Google"}, {"List_Of_Apps", csv}}},
        {"/AppAds/GetOrbelAds.php",
         {{"App", "skitterax-android"}, {"Ad_Type", "1"}, {"Device", "Google"}, {"List_Of_Apps", csv}}},
        {"/AppAds/ServeOrbelAds.php",
         {{"App", "skitterax-android"}, {"Ad_Type", "0"}, {"Device", "Google"}, {"List_Of_Apps", csv}}},
        {"/AppAds/ServeOrbelAds.php",
         {{"App", "skitterax-android"}, {"Ad_Type", "1"}, {"Device", "Google"}, {"List_Of_Apps", csv}}},
    };
    // The four after the app list run side by side: compare as sets, the app list first.
    ASSERT_EQ(forms.size(), expected.size());
    EXPECT_EQ(forms[0], expected[0]);
    // The expected forms all differ from one another, so equal sizes and each one found mean that
    // both sets are the same.
    for (std::size_t i = 1; i < expected.size(); ++i) {
        EXPECT_NE(std::find(forms.begin() + 1, forms.end(), expected[i]), forms.end()) << expected[i].first;
    }
    for (const OrbelApps& app : *start.module->localApps) {
        EXPECT_EQ(app.isInstalled, *app.adId == "zapbloom" || *app.adId == "cobaltkites") << *app.adId;
    }

    // The next start sends the stored text with its app list, and rewrites nothing when the
    // device answers the same.
    const ino_t before = data.inode("installedApps.dat");
    ModuleRig again(web.base());
    // Checked before settle: the stored text has to be in place before any answer to this start is
    // handled.
    EXPECT_EQ(again.module->installedApps, csv);
    again.settle();
    EXPECT_EQ(data.inode("installedApps.dat"), before);
    std::vector<Fields> appLists;
    for (const adserver::ReceivedRequest& request : web.server->requests()) {
        if (request.path == "/AppAds/GetOrbelApps.php") appLists.push_back(request.fields());
    }
    // The server ran through both starts, so its list holds both; entry 1 belongs to the second.
    ASSERT_EQ(appLists.size(), 2u);
    EXPECT_EQ(appLists[1], (Fields{{"App", "skitterax-android"}, {"Device", "Google"}, {"List_Of_Apps", csv}}));
}

// The second start still sends its five forms, but with all versions unchanged it fetches no
// picture and leaves the three list files alone.
TEST_F(HouseStart, ASecondStartDownloadsNoImageAndRewritesNoFile) {
    {
        // The block ends the first module before the second one is built on its files.
        ModuleRig first(web.base());
        first.settle();
    }
    // Icons, still and sheet of each ad, and those of a served ad that arrived before the
    // catalogue held it.
    const std::size_t images = web.requestsTo("/AppAds/Images/");
    // At least 25 and not exactly 25: whether a served ad fetches pictures for itself depends on
    // which answer comes first.
    EXPECT_GE(images, 5u + 2 * 5 + 2 * 5);
    const std::vector<std::string> files = {"localApps.dat", "localBannerAds.dat", "localInterstitialAds.dat"};
    std::vector<ino_t> inodes;
    for (const std::string& file : files) inodes.push_back(data.inode(file));

    const std::size_t before = web.server->requests().size();
    ModuleRig second(web.base());
    second.settle();
    // The served ids are now found in the cached catalogue, so the serves fetch no picture either.
    EXPECT_EQ(web.requestsTo("/AppAds/Images/"), images);
    EXPECT_EQ(web.server->requests().size(), before + 5);  // app list, two catalogues, two serves
    for (std::size_t i = 0; i < files.size(); ++i) EXPECT_EQ(data.inode(files[i]), inodes[i]) << files[i];
    EXPECT_EQ(second.bannerIds(), kBanners);
}

// The version alone decides whether a cached entry is replaced, so an edited ad reaches a device
// with a cache only if its version changes too. Which entries stay, and in what order, follows the
// server's list.
TEST_F(HouseStart, ACatalogueIsRefreshedByVersionOnlyAndDroppedEntriesLeaveMemory) {
    {
        ModuleRig first(web.base());
        first.settle();
    }
    // Same version, new priority: kept as cached. New version: refreshed. One ad and one
    // app gone, one icon version raised.
    const int oldPriority = web.house("banners", "banner-zapbloom")["priority"];
    web.house("banners", "banner-zapbloom")["priority"] = oldPriority + 7;
    web.house("banners", "banner-cobaltkites")["version"] = 9;
    web.house("banners", "banner-cobaltkites")["priority"] = 11;
    web.house("banners", "banner-cobaltkites")["delay"] = 0.5;
    auto& banners = web.catalog["banners"];
    // Only the banner entry is removed; the voltwisp app stays in the app list.
    banners.erase(std::find_if(banners.begin(), banners.end(), [](const auto& ad) { return ad["id"] == "banner-voltwisp"; }));
    web.app("tumblerock")["iconVersion"] = 2;
    // Serves the changed catalogue from here on; base() is read again after it for the second
    // start.
    web.start();

    ModuleRig second(web.base());
    second.settle();
    EXPECT_EQ(second.banner("banner-zapbloom")->Ad_Priority, oldPriority);
    EXPECT_EQ(second.banner("banner-cobaltkites")->Ad_Version, 9);
    EXPECT_EQ(second.banner("banner-cobaltkites")->Ad_Priority, 11);
    EXPECT_FLOAT_EQ(second.banner("banner-cobaltkites")->Banner_Delay, 0.5f);
    EXPECT_EQ(second.bannerIds(), (std::vector<std::string>{"banner-zapbloom", "banner-cobaltkites",
                                                            "banner-tumblerock", "banner-glimmerfen"}));
    // One icon, and the two images of the refreshed ad (the restarted server counts anew).
    EXPECT_EQ(web.requestsTo("/AppAds/Images/"), 3u);
    // The dropped entry leaves the file as well, 5 becoming 4, so a later start cannot bring it
    // back from the cache.
    const auto stored = data.load<std::vector<OrbelLocalAd>>("localBannerAds.dat");
    ASSERT_EQ(stored.size(), 4u);
    EXPECT_EQ(stored[1].Ad_Priority, 11);
    // Index 2 is tumblerock, the app whose icon version went from 1 to 2.
    EXPECT_EQ(data.load<std::vector<OrbelApps>>("localApps.dat")[2].iconVersion, 2);
}

// With the server stopped every request of this start fails, and the lists are those read from the
// files. A serve that fails in this way leads to the local choice, so a banner can still be shown.
TEST_F(HouseStart, AnOfflineStartServesFromTheCacheTheFirstStartWrote) {
    {
        ModuleRig first(web.base());
        first.settle();
    }
    web.server->stop();
    platform::LogCapture log;
    ModuleRig offline(web.base());
    offline.settle();
    EXPECT_EQ(offline.bannerIds(), kBanners);
    EXPECT_EQ(appIds(*offline.module->localApps), kSiblings);
    // Logged once per catalogue: the interstitial one uses the same text, with the word Banner in
    // it.
    EXPECT_EQ(log.count("Download Local Banner Error\nERROR: Download failed from " + web.base() +
                        "AppAds/GetOrbelAds.php\n"),
              2);
    // The local choice took records of the catalogue itself.
    ASSERT_TRUE(offline.module->currentOrbelBanner);
    // The roll may fall on any banner with a priority above 0, so the record is looked up by
    // whichever id was chosen.
    EXPECT_EQ(offline.banner(*offline.module->currentOrbelBanner->Ad_Id), offline.module->currentOrbelBanner);

    offline.module->ShowBannerAd();
    ASSERT_EQ(offline.views->count(Kind::Banner), 1u);
    const auto view = offline.views->last(Kind::Banner);
    // The still can only come from the cache, as no download can succeed here.
    EXPECT_FALSE(view->ad->Ad_Banner->empty());
    // ShowBannerAd creates the view, but the loaded event follows when the view starts in a later
    // frame.
    ASSERT_TRUE(offline.pumpUntil([&] { return view->started; }));
    EXPECT_EQ(offline.facade.seen, (std::vector<std::string>{"OnBannerLoaded"}));
}

}  // namespace
