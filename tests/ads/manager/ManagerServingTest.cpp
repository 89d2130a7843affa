// Serving: the forced source, the reference server's choice, the weighted choice over every
// roll, the decisions when the ad server cannot be reached, the three slots' operations, the
// one-close rule of the full-screen slots and the facade's device and close order.
#include "tests/ads/manager/ManagerFixture.h"

#include "ads/house/RecordingHouseAdViews.h"
#include "engine/Random.h"
#include "platform/Log.h"

using namespace orbel;

using namespace managertest;

namespace {

using Names = std::vector<std::string>;
using FullScreen = ModuleWorld::FullScreen;

// The body a ServeAds reply is set to. The provider's name sits in the root element itself, with
// no wrapper around it.
std::string served(const std::string& provider) { return "<Served_Ad>" + provider + "</Served_Ad>"; }

// Puts a provider list where the manager keeps its cached ones. It is called before start(), and
// the folder is created here because the data folder may still be empty then. The tests that use
// it leave GetAds unset on the scripted server, so set-up gets a 404 and no fresh list competes
// with this file.
void cacheList(DataFolderRig& data, const std::string& file, const std::vector<ServedAd>& list) {
    std::filesystem::create_directories(data.path() / "OrbelAds");
    FileManager::SaveObjectAt(list, data.cacheFile(file));
}

// The forced source skips both the choice and the check on enabled providers. AdMob has no
// settings file here, so set-up leaves it out, and it joins the enabled list only when the forced
// show needs its module.
TEST(ManagerServing, ForcedSourceAnswersWithoutARequestAndMakesItsModule) {
    ScriptedAdServer web;
    platform::LogCapture log;
    ManagerRig start;
    start.start(ManagerRig::asset(web.base()), std::nullopt);  // no AdMob settings: AdMob unsupported
    start.ready();
    ASSERT_EQ(start.manager().enabledAds(), (Names{"OrbelAds"}));
    // Reports may still be arriving; what must not come is a request for the server's choice.
    const std::size_t choices = web.requestsTo("/AppAds/ServeAds.php");
    // From here the answer must be AdMob without the server being asked. ServeAds has no reply
    // set, so a request would get a 404, and it would also show in the count compared below.
    start.facade->ToggleAdVender(AdSource::AdMob);
    start.facade->ShowBanner();
    start.chosen(&OrbelAdManager::selectingBanner);
    EXPECT_EQ(log.count("Forced Ad from: AdMob"), 1);
    EXPECT_EQ(web.requestsTo("/AppAds/ServeAds.php"), choices);
    EXPECT_EQ(start.manager().currentShownBanner(), "AdMob");
    // AdMob comes last because its module was made on demand, after the one from set-up.
    EXPECT_EQ(start.manager().enabledAds(), (Names{"OrbelAds", "AdMob"}));
    EXPECT_EQ(start.world.calls, (Names{"AdMob.ShowBannerAd"}));
}

TEST(ManagerServing, ReachableReferenceServerChoosesTheProvider) {
    ReferenceServerRig server;
    // A weight of 0 for house ads makes the server's weighted choice certain, so the test can
    // expect AdMob without knowing the server's roll.
    server.catalog["providers"]["Banner"] = {{{"provider", "OrbelAds"}, {"weight", 0}},
                                             {{"provider", "AdMob"}, {"weight", 1}}};
    server.start();
    ManagerRig start;
    start.start(ManagerRig::asset(server.base()));
    start.ready();
    start.facade->ShowBanner();
    start.chosen(&OrbelAdManager::selectingBanner);
    EXPECT_EQ(start.manager().currentShownBanner(), "AdMob");
    EXPECT_EQ(start.world.calls, (Names{"AdMob.ShowBannerAd"}));
    EXPECT_EQ(start.events, (Names{"OnBannerShown"}));
    // The enabled providers in the order their modules were made (the banner list first).
    std::vector<std::pair<std::string, std::string>> form;
    // Each match overwrites the form, so the last ServeAds request is the one compared.
    for (const adserver::ReceivedRequest& request : server.server->requests()) {
        if (request.path == "/AppAds/ServeAds.php") form = request.fields();
    }
    EXPECT_EQ(form, (std::vector<std::pair<std::string, std::string>>{
                        {"App", "skx-android"}, {"Ad_Type", "0"}, {"Ad_Provider", "AdMob,OrbelAds"}}));
    // Later shows and hides go to the same provider without a new choice.
    start.facade->HideBanner();
    // No frame is run between these calls and the check, so the module must be called directly. A
    // new choice would need a request and frames, and the second ShowBannerAd would be missing
    // from the list.
    start.facade->ShowBanner();
    EXPECT_EQ(start.world.calls, (Names{"AdMob.ShowBannerAd", "AdMob.HideBannerAd", "AdMob.ShowBannerAd"}));
}

// One interstitial end to end with the real house-ad module against the reference server:
// the server names house ads, the module shows its view, the player closes it.
TEST(ManagerServing, HouseInterstitialEndToEnd) {
    ReferenceServerRig server;
    server.catalog["providers"]["Interstitial"] = {{{"provider", "OrbelAds"}, {"weight", 1}}};
    server.start();
    ManagerRig start;
    auto views = std::make_shared<RecordingHouseAdViews>(start.rig.host);
    // Must be set before start(), which reads it once to pick the factory. The test and the
    // house-ad module share the same views object, which is how the test can find the view and
    // close it as a player would.
    start.modules = [views] { return ModuleFactory::withHouseAds(views); };
    start.start(ManagerRig::asset(server.base()), std::nullopt);
    start.ready();
    ASSERT_EQ(start.manager().enabledAds(), (Names{"OrbelAds"}));
    start.facade->ShowInterstitial();
    // The real module fetches its ad before it shows it, so the wait is for the shown event and
    // not just for the chooser to end.
    ASSERT_TRUE(start.pumpUntil([&] { return countOf(start.events, "OnInterstitialShown") == 1; }));
    EXPECT_EQ(start.manager().currentShownInterstitial(), "OrbelAds");
    RecordingHouseAdViews::ViewRef view = views->last(RecordingHouseAdViews::Kind::Interstitial);
    ASSERT_NE(view, nullptr);
    views->close(*view);
    // 90 frames of 1/60 s are 1.5 s of engine time, enough for a second close from the show limit
    // to turn up in the events.
    start.frames(90);
    EXPECT_EQ(start.events, (Names{"OnInterstitialShown", "OnInterstitialClosed"}));
    EXPECT_EQ(start.manager().currentShownInterstitial(), "");
    EXPECT_TRUE(view->destroyed);
}

// Checks the choice as a pure function of list and roll, with no rig or server. Each roll from 0
// to the total inclusive is tried, so a list with total weight 3 has four rolls.
TEST(ManagerServing, WeightedChoiceOverEveryRoll) {
    struct Case {
        std::vector<ServedAd> list;
        Names byRoll;  // the answer for roll 0, 1, ... total; "" for none
    };
    // The answer is the first entry whose running sum of weights reaches the roll. With AdMob 2
    // and OrbelAds 1 the sums are 2 and 3, so rolls 0, 1 and 2 give AdMob and 3 gives OrbelAds.
    // Roll 0 goes to the first entry with a weight above 0, which therefore has one roll more than
    // its weight. The third list shows that an entry of weight 0 is passed over even at roll 0.
    const Case cases[] = {
        {{{"AdMob", 2}, {"OrbelAds", 1}}, {"AdMob", "AdMob", "AdMob", "OrbelAds"}},
        {{{"OrbelAds", 1}, {"AdMob", 1}, {"AppLovin", 1}}, {"OrbelAds", "OrbelAds", "AdMob", "AppLovin"}},
        {{{"AdMob", 0}, {"OrbelAds", 2}}, {"OrbelAds", "OrbelAds", "OrbelAds"}},
        {{{"AdMob", 5}}, {"AdMob", "AdMob", "AdMob", "AdMob", "AdMob", "AdMob"}},
    };
    for (const Case& c : cases) {
        std::int64_t total = 0;
        for (const ServedAd& entry : c.list) total += entry.Priority;
        // Keeps the table honest: one answer is needed for each roll from 0 to the total, or the
        // indexing below would run past the end of byRoll.
        ASSERT_EQ(static_cast<std::size_t>(total) + 1, c.byRoll.size());
        for (std::int64_t roll = 0; roll <= total; ++roll) {
            EXPECT_EQ(OrbelAdManager::ChooseByWeight(c.list, roll).value_or(""), c.byRoll[roll]) << roll;
        }
    }
    // An empty list gives no value at all, which has_value tells apart from an empty name.
    EXPECT_FALSE(OrbelAdManager::ChooseByWeight({}, 0).has_value());
}

// Ad server down, a connectivity probe answering: the cached banner list decides, with the
// engine's seeded roll over 0..3.
TEST(ManagerServing, UnreachableServerDrawsFromTheCachedListWithTheSeededRoll) {
    ScriptedAdServer web;
    // A 500 from the probe counts as the ad server being unreachable, while the site on the same
    // host still answers. That is what separates "server down" from "offline" in these tests.
    web.set("probe", Reply{500, "down"});
    for (std::uint64_t seed = 1; seed <= 8; ++seed) {
        SCOPED_TRACE(seed);
        ManagerRig start;
        // Weights 2 and 1 give a total of 3, hence the roll over 0..3.
        cacheList(start.data, "bannerAdType.dat", {{"AdMob", 2}, {"OrbelAds", 1}});
        // The first connectivity probe is dead and the second answers. One answer is enough to
        // count as online.
        start.start(ManagerRig::asset(web.base(), {deadBase(), web.site()}));
        start.ready();
        // Reseeding comes after set-up, so that rolls drawn while starting cannot shift the
        // sequence. The twin has the same seed, and its first draw equals the chooser's only if
        // the chooser's roll is the first one drawn after this line.
        start.rig.engine.random().reseed(seed);
        engine::Random twin(seed);
        // The same split as in the weighted table: rolls 0 to 2 fall to AdMob and 3 to OrbelAds.
        const std::string expected = twin.range(0, 3) <= 2 ? "AdMob" : "OrbelAds";
        start.facade->ShowBanner();
        start.chosen(&OrbelAdManager::selectingBanner);
        EXPECT_EQ(start.manager().currentShownBanner(), expected);
    }
}

// Walks the fallback decisions with the ad server's probe failing throughout. What varies is
// whether a connectivity probe answers, whether house ads are enabled and what list is cached.
// Offline, house ads serve or nothing does; online, the cached list decides, and without one a
// provider other than house ads is taken.
TEST(ManagerServing, DecisionsWhenTheAdServerCannotBeReached) {
    struct Case {
        const char* name;
        bool siteAnswers;      // the second connectivity probe answers (the first never does)
        bool houseAds;         // house ads enabled (AndroidEnabled)
        AdType type;
        // Unset means that no file is written, while an empty vector writes a file holding an
        // empty list. The two lead to different results: the first still finds a provider, the
        // second is an error answer.
        std::optional<std::vector<ServedAd>> list;  // the cached list of the type
        Names calls;                                // module calls; none: a close from `none`
        std::string logged;                         // an error answer, logged
    };
    // A row that expects an error has no module calls and a logged text; the others have one call
    // and an empty text. In the row "offline without house ads" the AdMob settings are written as
    // usual, yet AdMob is not asked while offline.
    const Case cases[] = {
        {"offline with house ads: banner", false, true, AdType::Banner, std::nullopt, {"OrbelAds.ShowBannerAd"}, ""},
        {"offline with house ads: interstitial", false, true, AdType::Interstitial, std::nullopt,
         {"OrbelAds.ShowInterstitialAd"}, ""},
        {"offline with house ads: reward", false, true, AdType::Reward, std::nullopt, {"OrbelAds.ShowRewardVideo"}, ""},
        {"offline without house ads", false, false, AdType::Interstitial, std::nullopt, {},
         "OrbelAdManagerError 03 - Offline & No Local Ads"},
        {"online, no list: a provider other than house ads", true, true, AdType::Interstitial, std::nullopt,
         {"AdMob.ShowInterstitialAd"}, ""},
        {"online, empty list", true, true, AdType::Interstitial, std::vector<ServedAd>{}, {},
         "OrbelAdManagerError 03 - No Local Ads"},
        {"online, reward list", true, true, AdType::Reward, std::vector<ServedAd>{{"AdMob", 1}},
         {"AdMob.ShowRewardVideo"}, ""},
    };
    ScriptedAdServer web;
    web.set("probe", Reply{500, "down"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The server is shared by the cases, so its site reply is set anew for each. A default
        // Reply is a 200; a 404 from the site does not count as being online.
        web.set("site", c.siteAnswers ? Reply{} : Reply{404, "gone"});
        ManagerRig start;
        // Indexed by the number of the ad type: 0 banner, 1 interstitial, 2 reward.
        const char* files[] = {"bannerAdType.dat", "interstitialAdType.dat", "rewardAdType.dat"};
        if (c.list) cacheList(start.data, files[static_cast<int>(c.type)], *c.list);
        nlohmann::json asset = ManagerRig::asset(web.base(), {deadBase(), web.site()});
        asset["AndroidEnabled"] = c.houseAds;
        platform::LogCapture log;
        start.start(asset);
        start.ready();
        // Set-up may already have sent reports, so the wait below looks for growth beyond this
        // count.
        const std::size_t reportsBefore = web.reports().size();
        if (c.type == AdType::Banner) start.facade->ShowBanner();
        if (c.type == AdType::Interstitial) start.facade->ShowInterstitial();
        if (c.type == AdType::Reward) start.facade->ShowRewardVideo();
        // The slot differs from case to case, so the wait covers all three choosers. A show call
        // marks its slot as selecting before it returns, so this cannot pass before the choice has
        // begun.
        ASSERT_TRUE(start.pumpUntil([&] {
            return !start.manager().selectingBanner() && !start.manager().selectingInterstitial() &&
                   !start.manager().selectingReward();
        }));
        EXPECT_EQ(start.world.calls, c.calls);
        // With no provider to report a close, the manager's error answer has to produce it, so
        // that a game waiting for its ad to end can go on.
        if (!c.logged.empty()) {
            EXPECT_EQ(log.count(c.logged), 1);
            const std::string closed = c.type == AdType::Reward ? "OnRewardClosed" : "OnInterstitialClosed";
            EXPECT_EQ(start.events, (Names{closed}));
            // The report travels over HTTP and arrives after the event, so frames are run until
            // the server has it.
            ASSERT_TRUE(start.pumpUntil([&] { return web.reports().size() > reportsBefore; }));
            // The source is -1 because no provider was chosen.
            EXPECT_EQ(web.reports().back(), "-1:" + OrbelDatabaseIds::valueText(c.type) + "/3");
        }
    }
}

// The app's server configuration stands in for the asset's server and probe sites in every
// part: the manager's requests, the modules it makes and the reports. Here the asset names a
// dead server and no probes; the configuration names the live server (without the trailing
// "/") and probes that reach a site, so the cached list decides as when the device is online.
TEST(ManagerServing, TheAppsServerConfigurationReplacesTheAssetsServerAndProbes) {
    ScriptedAdServer web;
    web.set("probe", Reply{500, "down"});
    ManagerRig start;
    cacheList(start.data, "rewardAdType.dat", {{"AdMob", 1}});
    std::string address = web.base();
    // Takes off the trailing "/" of base(). The checks on serverLoc and ServerLoc below expect it
    // to be back in place.
    address.pop_back();
    start.server = AdServerConfig::forServer(address);
    start.server.connectivityProbes = std::vector<std::string>{deadBase(), web.site()};
    // The override must be filled in before this call, which copies it into the facade's options.
    start.start(ManagerRig::asset(deadBase()));
    start.ready();
    EXPECT_EQ(start.manager().server.serverLoc, web.base());
    EXPECT_EQ(start.manager().adHandler.reporting().ServerLoc, web.base());
    const std::size_t reportsBefore = web.reports().size();
    start.facade->ShowRewardVideo();
    start.chosen(&OrbelAdManager::selectingReward);
    EXPECT_EQ(start.world.calls, (Names{"AdMob.ShowRewardVideo"}));
    // The asset names no probes, so a request for the site can only come from the configured ones.
    EXPECT_GE(web.arrivals("site"), 1);
    ASSERT_NE(start.module("AdMob"), nullptr);
    EXPECT_EQ(start.module("AdMob")->serverLoc, web.base());
    // A report reaching this server shows that reporting follows the configuration too, since the
    // asset's own server is dead.
    ASSERT_TRUE(start.pumpUntil([&] { return web.reports().size() > reportsBefore; }));
}

TEST(ManagerServing, NoListAndOnlyHouseAdsEnabledIsAnErrorAnswer) {
    ScriptedAdServer web;
    web.set("probe", Reply{500, "down"});
    platform::LogCapture log;
    ManagerRig start;
    start.start(ManagerRig::asset(web.base(), {web.site()}), std::nullopt);
    start.ready();
    start.facade->ShowInterstitial();
    start.chosen(&OrbelAdManager::selectingInterstitial);
    EXPECT_EQ(log.count("OrbelAdManagerError 04 - No Local Ads"), 1);
    EXPECT_EQ(start.events, (Names{"OnInterstitialClosed"}));
    EXPECT_TRUE(start.world.calls.empty());
}

// Common start for the slot tests: the server answers AdMob for each ad type, and the recording
// module reports a full-screen ad as shown, then leaves the close to the test. The server is
// declared before the rig, so it is destroyed after it and is still up while the facade shuts
// down.
class SlotOperations : public ::testing::Test {
protected:
    void SetUp() override {
        for (int type = 0; type < 3; ++type) web.set("ServeAds:" + std::to_string(type), served("AdMob"));
        start.world.fullScreen = FullScreen::ShowThenWait;
        start.start(ManagerRig::asset(web.base()));
        start.ready();
    }
    // Brings up a banner, then clears the recorded calls and events, so that a test's expectations
    // list just what happens after this point.
    void bannerUp() {
        start.facade->ShowBanner();
        start.chosen(&OrbelAdManager::selectingBanner);
        ASSERT_EQ(start.manager().currentShownBanner(), "AdMob");
        start.world.calls.clear();
        start.events.clear();
    }
    ScriptedAdServer web;
    ManagerRig start;
};

// The slot is marked as selecting inside the first call, before any frame runs. The second call
// sees the mark and does nothing, which leaves one request and one module call.
TEST_F(SlotOperations, TwoShowBannerInOneFrameStartOneChooser) {
    start.facade->ShowBanner();
    start.facade->ShowBanner();
    EXPECT_TRUE(start.manager().selectingBanner());
    start.chosen(&OrbelAdManager::selectingBanner);
    EXPECT_EQ(web.requestsTo("/AppAds/ServeAds.php"), 1u);
    EXPECT_EQ(start.world.calls, (Names{"AdMob.ShowBannerAd"}));
}

TEST_F(SlotOperations, DestroyBannerWhileChoosingDropsTheAnswer) {
    start.facade->ShowBanner();
    start.facade->DestroyBanner();
    // The slot is free at once, although the chooser's request is still under way.
    EXPECT_FALSE(start.manager().selectingBanner());
    // The chooser is the only routine left once its answer has come back.
    ASSERT_TRUE(start.rig.pumpUntilIdle());
    // The request did reach the server; it is the answer that is dropped, so no module is called
    // and the slot stays empty.
    EXPECT_EQ(web.requestsTo("/AppAds/ServeAds.php"), 1u);
    EXPECT_EQ(start.manager().currentShownBanner(), "");
    EXPECT_TRUE(start.world.calls.empty());
}

// No interstitial is up here, so no provider gets a hide call. The banner is still shown again, by
// the provider already in the slot and without a new choice.
TEST_F(SlotOperations, HideInterstitialWithABannerUpShowsTheBannerAgain) {
    bannerUp();
    start.facade->HideInterstitial();
    EXPECT_EQ(start.world.calls, (Names{"AdMob.ShowBannerAd"}));
    EXPECT_EQ(start.manager().currentShownBanner(), "AdMob");
}

TEST_F(SlotOperations, InterstitialHidesTheBannerAndBringsItBackOnClose) {
    bannerUp();
    // A value the slot cannot hold, so that a callback that never ran is not mistaken for one that
    // saw an empty slot.
    std::string slotSeenByTheGame = "unset";
    start.facade->OnInterstitialClosed.add(
        [&] { slotSeenByTheGame = start.manager().currentShownInterstitial(); });
    start.facade->ShowInterstitial();
    start.chosen(&OrbelAdManager::selectingInterstitial);
    EXPECT_EQ(start.world.calls, (Names{"AdMob.ShowInterstitialAd", "AdMob.HideBannerAd"}));
    // The whole close runs inside this call, with no frame needed: the manager empties its slot
    // and shows the banner, and then the game's listeners are called.
    start.module("AdMob")->closeInterstitial();
    EXPECT_EQ(slotSeenByTheGame, "");  // the manager's callback ran first
    EXPECT_EQ(start.world.calls, (Names{"AdMob.ShowInterstitialAd", "AdMob.HideBannerAd", "AdMob.ShowBannerAd"}));
    // The banner comes back inside the manager's callback, before the game's.
    EXPECT_EQ(start.events, (Names{"OnInterstitialShown", "OnBannerShown", "OnInterstitialClosed"}));
}

// The second call comes while the first one's chooser is running, so it neither logs again nor
// starts another choice.
TEST_F(SlotOperations, LookingForRewardOnceWhileTheChooserRuns) {
    platform::LogCapture log;
    start.facade->ShowRewardVideo();
    start.facade->ShowRewardVideo();
    EXPECT_EQ(log.count("Looking for Reward"), 1);
    start.chosen(&OrbelAdManager::selectingReward);
    EXPECT_EQ(start.world.calls, (Names{"AdMob.ShowRewardVideo"}));
}

// Whatever the provider reports, the game hears of one ad once.
TEST_F(SlotOperations, OneShownAndOneClosePerInterstitial) {
    struct Case {
        const char* name;
        FullScreen provider;
        bool hideFirst;   // the game hides the interstitial after it is shown
        Names events;     // what the game hears
        Names calls;      // what the provider is asked
    };
    // The three ways an interstitial can end: the provider closes it, the manager closes it at the
    // show limit, or the game hides it. In the last two the provider is told to hide; in the first
    // it has already closed by itself and gets no such call. A hide by the game raises no close
    // event.
    const Case cases[] = {
        {"shown, closed, then a repeated shown and close", FullScreen::ShowThenWait, false,
         {"OnInterstitialShown", "OnInterstitialClosed"}, {"AdMob.ShowInterstitialAd"}},
        {"a provider that never answers is closed at the show limit", FullScreen::Never, false,
         {"OnInterstitialClosed"}, {"AdMob.ShowInterstitialAd", "AdMob.HideInterstitial"}},
        {"hidden: the provider's late close is not passed on", FullScreen::ShowThenWait, true,
         {"OnInterstitialShown"}, {"AdMob.ShowInterstitialAd", "AdMob.HideInterstitial"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The rig and its AdMob module live on through all the cases. The module reads this
        // setting through a reference at each show, so the change applies without a new module.
        start.world.fullScreen = c.provider;
        start.world.calls.clear();
        start.events.clear();
        start.facade->ShowInterstitial();
        start.chosen(&OrbelAdManager::selectingInterstitial);
        if (c.hideFirst) start.facade->HideInterstitial();
        if (c.provider == FullScreen::Never) {
            // The close must come from the manager's show limit before the provider's late reports
            // are sent below. Otherwise the first of them could pass for the expected close.
            ASSERT_TRUE(start.pumpUntil([&] { return countOf(start.events, "OnInterstitialClosed") == 1; }));
        }
        RecordingModule* admob = start.module("AdMob");
        // In the first case this is the real close and the two reports after it are repeats. In
        // the other cases the ad is already over, so all three must be swallowed.
        admob->closeInterstitial();
        admob->showInterstitial();
        admob->closeInterstitial();
        start.frames(90);  // past the show limit
        EXPECT_EQ(start.events, c.events);
        EXPECT_EQ(start.world.calls, c.calls);
        EXPECT_EQ(start.manager().currentShownInterstitial(), "");
    }
}

// The installer's package name decides the device, and the device decides which app id is used by
// the manager, the handlers and the GetAds requests. An empty installer name is treated as Google.
TEST(Facade, InstallerPicksTheDeviceAndItsAppId) {
    struct Case {
        std::string installer;
        Device device;
        std::string app;
    };
    const Case cases[] = {
        {"com.amazon.venezia", Device::Amazon, "skx-amazon"},
        {"com.android.vending", Device::Google, "skx-android"},
        {"", Device::Google, "skx-android"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.installer);
        ScriptedAdServer web;
        ManagerRig start;
        // Set before start(), which passes it to the facade in its options.
        start.installer = c.installer;
        start.start(ManagerRig::asset(web.base()));
        start.ready();
        EXPECT_EQ(start.facade->currentDevice(), c.device);
        EXPECT_EQ(start.manager().app(), c.app);
        EXPECT_EQ(start.facade->handlers().appId(), c.app);
        for (const Received& r : web.web.received()) {
            if (r.path == "/AppAds/GetAds.php") { EXPECT_EQ(r.params.find("App")->second, c.app); }
        }
    }
}

// No ad is up, yet each of the facade's own close calls raises its event exactly once. No frame is
// run before the check, so both events are raised before the calls return.
TEST(Facade, OwnCloseCallsTheManagerThenRaisesTheEvent) {
    ScriptedAdServer web;
    ManagerRig start;
    start.start(ManagerRig::asset(web.base()));
    start.ready();
    start.facade->OnInterstitialAdClose();
    start.facade->OnRewardAdClose();
    EXPECT_EQ(start.events, (Names{"OnInterstitialClosed", "OnRewardClosed"}));
}

}  // namespace
