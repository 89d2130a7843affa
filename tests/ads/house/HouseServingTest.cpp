// Serving: the weighted choice over every roll, the server's choice against the catalogue,
// the seven operations with the recording views, the view events, and a pending
// interstitial that nothing can serve.
#include "tests/ads/house/AnswerServer.h"
#include "tests/ads/house/HouseFixture.h"

#include <algorithm>

#include "ads/house/LocalAdChoice.h"
#include "platform/Log.h"

using namespace orbel;

using namespace housetest;

namespace {

using Bytes = std::vector<std::uint8_t>;

// The table fits a walk along running sums, where the first entry with a priority above 0 whose
// sum reaches the roll is chosen. For {3, 2} the sums are 3 and 5, so rolls 0 to 3 give entry 0
// and rolls 4 and 5 give entry 1. Rolls run from 0 to the total inclusive, so the first entry that
// can be chosen gets one roll more than its priority.
TEST(LocalAdChoice, EveryRollOfThePriorityTables) {
    struct Case {
        std::vector<std::int32_t> priorities;
        std::vector<std::optional<std::size_t>> byRoll;  // the choice for roll 0, 1, ... total
    };
    // The result when no priority is above 0: an empty optional, because index 0 would name a real
    // entry.
    const std::optional<std::size_t> none;
    const Case cases[] = {
        {{3, 2}, {0, 0, 0, 0, 1, 1}},
        {{0, 4}, {1, 1, 1, 1, 1}},
        {{0, 0}, {none}},
        {{}, {none}},
        {{1, 0, 1}, {0, 0, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.priorities));
        const std::int32_t total = house::priorityTotal(c.priorities);
        // One expected choice per roll, or the loop would index past byRoll: {1, 0, 1} has a total
        // of 2 and so three rolls.
        ASSERT_EQ(static_cast<std::size_t>(total) + 1, c.byRoll.size());
        for (std::int32_t roll = 0; roll <= total; ++roll) {
            EXPECT_EQ(house::chooseWeighted(c.priorities, roll), c.byRoll[static_cast<std::size_t>(roll)]) << roll;
        }
    }
    // The sum stops at the largest int32 value; a wrapped one would be -2147483644, and there
    // would be no rolls from 0 up to it.
    EXPECT_EQ(house::priorityTotal(std::vector<std::int32_t>{2147483647, 5}), 2147483647);
}

// A test sets the server's answers first and then builds a ModuleRig, whose first fetches use
// them. Index 0 of catalogue and served is for banners, index 1 for interstitials. The recording
// views are tapped, closed or failed by the test itself. Requests and reports end during settle,
// so request counts and report lists are read after it.
class HouseServing : public ::testing::Test {
protected:
    void SetUp() override {
        // Short texts, not encoded pictures: a record keeps the bytes as they arrive, and the
        // tests compare them byte for byte.
        web.images["/img/cat.png"] = "cat-still";
        web.images["/img/cat-sheet.png"] = "cat-sheet";
        web.images["/img/new.png"] = "new-still";
        web.images["/img/new-sheet.png"] = "new-sheet";
    }
    // Ads made here share size, pictures and version; only id, link and priority tell them apart.
    // As the version stays at 1, a cached entry is kept even when the same id comes with another
    // priority.
    std::string catalogueAd(const std::string& id, int priority) const {
        return element("OrbelLocalAd", {{"Ad_ID", id},
                                        {"Ad_Link", "https://store.example/" + id},
                                        {"Ad_Version", "1"},
                                        {"Ad_Priority", std::to_string(priority)},
                                        {"Ad_Width", "700"},
                                        {"Ad_Height", "100"},
                                        {"Banner_Location", web.image("cat.png")},
                                        {"Mobile_Location", web.image("cat-sheet.png")}});
    }
    // Link, size and pictures differ from those of catalogueAd, so a test can tell which of the
    // two a record came from. Version and priority are left out and become 0 in the record made
    // from the answer.
    std::string servedAd(const std::string& id, const std::string& link = "https://served.example/") const {
        return element("OrbelAd", {{"Ad_ID", id},
                                   {"Ad_Link", link},
                                   {"Ad_Width", "400"},
                                   {"Ad_Height", "600"},
                                   {"Banner_Delay", "2"},
                                   {"Banner_Location", web.image("new.png")},
                                   {"Mobile_Location", web.image("new-sheet.png")},
                                   {"WiFi_Location", "wifi"}});
    }
    void catalogue(int type, const std::vector<std::pair<std::string, int>>& ads) {
        std::string xml = "<OrbelLocalAds>";
        for (const auto& [id, priority] : ads) xml += catalogueAd(id, priority);
        web.catalogue[type] = xml + "</OrbelLocalAds>";
    }
    // Reports that reached the server, as "AD_TYPE/AD_ACTION/AD_ID".
    std::vector<std::string> reports() const {
        std::vector<std::string> out;
        for (const Received& r : web.web.received()) {
            if (r.path != "/AppAds/Report.php") continue;
            auto field = [&](const char* name) { return r.params.find(name)->second; };
            // The text starts with AD_SOURCE: "0:0/6/cat" is source 0, type 0 for a banner, action
            // 6 and the ad cat.
            out.push_back(field("AD_SOURCE") + ":" + field("AD_TYPE") + "/" + field("AD_ACTION") + "/" + field("AD_ID"));
        }
        return out;
    }

    // A start that leaves the catalogues in the cache, so that the next start has them
    // before its serve answers arrive (the two run side by side).
    void prime() {
        // The rig goes when the function returns, but the files it wrote stay in data for the next
        // start.
        ModuleRig start(web.base());
        start.settle();
    }

    DataFolderRig data;
    AnswerServer web;
};

// The server names cat with another link, but the id alone decides, so the view gets the
// catalogue's link and pictures. No interstitial catalogue is set, so the ad new can only be made
// from the served answer.
TEST_F(HouseServing, AServedIdInTheCatalogueIsShownFromTheCatalogue) {
    catalogue(0, {{"cat", 1}});
    prime();
    web.served[0] = servedAd("cat", "https://elsewhere.example/");
    web.served[1] = servedAd("new");
    ModuleRig start(web.base());
    start.settle();
    OrbelAdModule& module = *start.module;
    ASSERT_TRUE(module.currentOrbelBanner);
    EXPECT_EQ(module.currentOrbelBanner, start.banner("cat"));  // the catalogue's own record
    // Not in the catalogue: a record of its own, with the served images, in no list.
    ASSERT_TRUE(module.currentOrbelInterstitial);
    const OrbelLocalAd& made = *module.currentOrbelInterstitial;
    EXPECT_EQ(made, OrbelLocalAd("new", "https://served.example/", 0, 0, 400, 600, 2.0f, Bytes{'n', 'e', 'w', '-', 's', 't', 'i', 'l', 'l'},
                                 Bytes{'n', 'e', 'w', '-', 's', 'h', 'e', 'e', 't'}, "wifi"));
    EXPECT_TRUE(start.interstitialIds().empty());

    module.ShowBannerAd();
    const auto view = start.views->last(Kind::Banner);
    ASSERT_TRUE(view);
    EXPECT_EQ(view->ad->Ad_Link, "https://store.example/cat");
    EXPECT_EQ(view->ad->Ad_Banner, (Bytes{'c', 'a', 't', '-', 's', 't', 'i', 'l', 'l'}));
    EXPECT_FALSE(module.currentOrbelBanner);  // taken; the next is being fetched
    start.settle();
    EXPECT_EQ(module.currentOrbelBanner, start.banner("cat"));
    // Two serves of the priming start, two of this start, and one for the banner that follows the
    // shown one.
    EXPECT_EQ(web.requestsTo("/AppAds/ServeOrbelAds.php"), 2u + 3u);
    // Built, then tapped: a house banner tap is reported as leaving the app only.
    start.views->tap(*view);
    start.settle();
    EXPECT_EQ(start.facade.seen, (std::vector<std::string>{"OnBannerLoaded", "OnBannerLeavingApp"}));
    // The order is fixed here because the settle after the show lets the load report arrive before
    // the tap sends its own.
    EXPECT_EQ(reports(), (std::vector<std::string>{"0:0/6/cat", "0:0/9/cat"}));
    EXPECT_EQ(start.bannerIds(), (std::vector<std::string>{"cat"}));
}

// Hiding keeps the view and destroying drops it. With a view in place ShowBannerAd only makes it
// visible; with none it takes the ad chosen in advance, builds a view and fetches the next ad.
// That is why the show after the destroy costs exactly one serve.
TEST_F(HouseServing, BannerHideShowAndDestroyShow) {
    catalogue(0, {{"cat", 1}});
    web.served[0] = servedAd("new");
    ModuleRig start(web.base());
    start.settle();
    OrbelAdModule& module = *start.module;
    module.ShowBannerAd();
    module.ShowBannerAd();  // the view exists: made visible, nothing more
    EXPECT_EQ(start.views->count(Kind::Banner), 1u);
    const auto first = start.views->last(Kind::Banner);
    module.HideBannerAd();
    EXPECT_FALSE(first->active);
    module.ShowBannerAd();
    EXPECT_TRUE(first->active);
    EXPECT_EQ(start.views->count(Kind::Banner), 1u);
    start.settle();
    // Counted after the fetch begun by the first show has ended, so the later difference belongs
    // to the second view alone.
    const std::size_t serves = web.requestsTo("/AppAds/ServeOrbelAds.php");

    module.DestroyBannerAd();
    EXPECT_TRUE(first->destroyed);
    module.HideBannerAd();  // no view: nothing to hide
    module.ShowBannerAd();
    ASSERT_EQ(start.views->count(Kind::Banner), 2u);
    // The server names new each time and the catalogue has no such id, so each serve makes a
    // record of its own. A catalogue ad would be the same object in both views.
    EXPECT_NE(start.views->last(Kind::Banner)->ad, first->ad);  // the ad chosen in advance
    start.settle();
    EXPECT_EQ(web.requestsTo("/AppAds/ServeOrbelAds.php"), serves + 1);
}

// While an interstitial is up, a second show builds nothing. A close from the view and a call to
// HideInterstitial both destroy the view and clear shownInterstitial, and only then can the next
// show build another.
TEST_F(HouseServing, InterstitialShowTwiceCloseAndShowAgain) {
    web.served[1] = servedAd("new");
    ModuleRig start(web.base());
    start.settle();
    OrbelAdModule& module = *start.module;
    module.ShowInterstitialAd();
    module.ShowInterstitialAd();
    EXPECT_EQ(start.views->count(Kind::Interstitial), 1u);
    const auto view = start.views->last(Kind::Interstitial);
    EXPECT_TRUE(module.shownInterstitial);
    start.settle();
    // HideBanner comes first, even though no banner is on screen.
    EXPECT_EQ(start.facade.seen, (std::vector<std::string>{"HideBanner", "OnInterstitialShown"}));

    start.views->tap(*view);
    start.views->close(*view);
    EXPECT_TRUE(view->destroyed);
    EXPECT_FALSE(module.shownInterstitial);
    start.settle();
    EXPECT_EQ(start.facade.seen, (std::vector<std::string>{"HideBanner", "OnInterstitialShown", "OnInterstitialClicked",
                                                           "OnInterstitialLeavingApp", "OnInterstitialClosed"}));
    // Reports run side by side: nothing orders their arrival.
    std::vector<std::string> arrived = reports();
    std::sort(arrived.begin(), arrived.end());
    // Five events but four reports, as HideBanner has none. Action 3 is the close and 9 is leaving
    // the app.
    EXPECT_EQ(arrived, (std::vector<std::string>{"0:1/1/new", "0:1/3/new", "0:1/4/new", "0:1/9/new"}));

    // The ad chosen in advance, at once.
    ASSERT_TRUE(module.currentOrbelInterstitial);
    const auto next = module.currentOrbelInterstitial;
    module.ShowInterstitialAd();
    ASSERT_EQ(start.views->count(Kind::Interstitial), 2u);
    EXPECT_EQ(start.views->last(Kind::Interstitial)->ad, next);
    module.HideInterstitial();
    EXPECT_TRUE(start.views->last(Kind::Interstitial)->destroyed);
    EXPECT_FALSE(module.shownInterstitial);
    // Lets the following ad arrive, so that the next show has one at hand and builds its view
    // inside the call.
    start.settle();
    module.ShowInterstitialAd();
    EXPECT_EQ(start.views->count(Kind::Interstitial), 3u);
}

// The closed event is raised inside ShowRewardVideo, before another frame runs, so a caller
// waiting for the video to end is not left waiting. HideRewardVideo logs its line and raises
// nothing.
TEST_F(HouseServing, RewardVideosAreReportedClosedAtOnce) {
    ModuleRig start(web.base());
    start.settle();
    // Opened once the start has settled, so that start-up lines do not count towards the two
    // expected ones.
    platform::LogCapture log;
    start.module->ShowRewardVideo();
    start.module->HideRewardVideo();
    EXPECT_EQ(start.facade.seen, (std::vector<std::string>{"OnRewardClosed"}));
    ASSERT_EQ(log.lines().size(), 2u);
    EXPECT_EQ(log.lines()[0].level, platform::LogLevel::Error);
    EXPECT_EQ(log.lines()[0].text, "Orbel Ad Module Error: Module has no Reward Videos");
    EXPECT_EQ(log.lines()[1].text, "Orbel Ad Module Error: Module cannot hide what it cannot show");
    start.settle();
    // Type 2 with an empty id, since no ad was involved.
    EXPECT_EQ(reports(), (std::vector<std::string>{"0:2/3/"}));
}

// The local choice is made only when the server names no ad. In the last two cases the ad a has
// priority 3 and could be chosen, yet an unusable answer ends the fetch with its own reason and
// without falling back to the catalogue.
TEST_F(HouseServing, APendingInterstitialWithNothingToShowIsReportedClosedOnce) {
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, int>> catalogue;
        std::string served;
        std::string why;
        bool noSelection;  // the local choice logged its error line
    };
    const Case cases[] = {
        {"every priority 0", {{"a", 0}, {"b", 0}}, "",
         "the ad server named none and no cached ad has a priority of 1 or more", true},
        {"a served ad without a link", {{"a", 3}}, element("OrbelAd", {{"Ad_ID", "x"}, {"Banner_Location", "s"}}),
         "the served ad \"x\" has no link or no still image", false},
        {"a served ad that cannot be read", {{"a", 3}}, "<OrbelAd><Ad_Width>wide</Ad_Width></OrbelAd>",
         "the ad server's answer could not be read", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share the id a at version 1, so a cached entry with priority 0 from the first
        // case would be kept in place of the priority 3 of the second.
        std::filesystem::remove_all(data.path() / "OrbelAds");
        catalogue(1, c.catalogue);
        catalogue(0, c.catalogue);
        web.served[0] = web.served[1] = c.served;
        // Runs before the capture is opened, so the lines of the priming start are not counted.
        prime();
        platform::LogCapture log;
        ModuleRig start(web.base());
        start.settle();
        EXPECT_EQ(log.count("No Ad Selected... Something went wrong") > 0, c.noSelection);
        // A banner with nothing to show raises no event, so the interstitial's close is the only
        // one expected.
        start.module->ShowBannerAd();
        start.module->ShowInterstitialAd();
        start.frames(5);
        EXPECT_TRUE(start.views->views().empty());
        EXPECT_EQ(start.facade.seen, (std::vector<std::string>{"OnInterstitialClosed"}));
        EXPECT_EQ(log.count("OrbelAdModule: no house interstitial to show (" + c.why + "): reported closed"), 1);
        // If the request were still pending after its close, these frames would raise a second
        // one.
        start.frames(5);
        EXPECT_EQ(start.facade.seen.size(), 1u);  // once
    }
}

// With no settle before the show, no ad has been chosen yet. The request stays pending, and the
// view is built when the first fetch has ended.
TEST_F(HouseServing, AnInterstitialRequestedDuringStartUpWaitsForTheFirstFetch) {
    web.served[1] = servedAd("new");
    ModuleRig start(web.base());
    start.module->ShowInterstitialAd();  // the app list is still on its way
    ASSERT_TRUE(start.pumpUntil([&] { return start.views->count(Kind::Interstitial) == 1; }));
    start.settle();
    EXPECT_EQ(start.facade.seen, (std::vector<std::string>{"HideBanner", "OnInterstitialShown"}));
}

// Both views fail right after the shows, before a frame has run, so no loaded or shown event has
// been raised. The interstitial raises a failure and then a close, because the game expects an end
// to it; the banner raises a failure only.
TEST_F(HouseServing, AViewThatCannotBeBuiltFailsAndClosesTheInterstitial) {
    web.served[0] = web.served[1] = servedAd("new");
    ModuleRig start(web.base());
    start.settle();
    start.module->ShowInterstitialAd();
    start.module->ShowBannerAd();
    const auto interstitial = start.views->last(Kind::Interstitial);
    const auto banner = start.views->last(Kind::Banner);
    start.views->fail(*interstitial, "the sheet cannot be decoded");
    start.views->fail(*banner, "the picture cannot be decoded");
    EXPECT_TRUE(interstitial->destroyed);
    EXPECT_TRUE(banner->destroyed);
    EXPECT_FALSE(start.module->shownInterstitial);
    EXPECT_EQ(start.facade.seen,
              (std::vector<std::string>{"OnInterstitialFailedToLoad", "OnInterstitialClosed", "OnBannerFailedToLoad"}));
    start.settle();  // the destroyed views never start
    EXPECT_EQ(start.facade.seen.size(), 3u);
    // The interstitial never showed: its failed load is the house module's, its close has
    // source none and no id, so the server counts no house close without a house show.
    std::vector<std::string> reports;
    // Keeps type 1 only, which leaves out the banner's failed load. Inside this test the local
    // list hides the fixture's reports().
    for (const adcoretest::Received& r : web.web.received()) {
        if (r.path != "/AppAds/Report.php" || r.params.find("AD_TYPE")->second != "1") continue;
        reports.push_back(r.params.find("AD_SOURCE")->second + "/" + r.params.find("AD_ACTION")->second + " id \"" +
                          r.params.find("AD_ID")->second + "\"");
    }
    std::sort(reports.begin(), reports.end());  // reports travel side by side
    EXPECT_EQ(reports, (std::vector<std::string>{"-1/3 id \"\"", "0/5 id \"new\""}));
}

}  // namespace
