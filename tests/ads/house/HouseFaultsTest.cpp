// Answer shapes and device states the reference server never produces: an offline first
// start, entries without ids or links, versions left out, failed and oversized images, bad
// answers, unreadable cache files and a server that hangs.
#include "tests/ads/house/AnswerServer.h"
#include "tests/ads/house/HouseFixture.h"

#include "platform/Log.h"

using namespace orbel;

using namespace housetest;

namespace {

using Bytes = std::vector<std::uint8_t>;

// Turns a response body into the form in which pictures are stored, for comparison.
Bytes bytesOf(const std::string& text) { return Bytes(text.begin(), text.end()); }

// Sends each of the four fields even when its value is empty. A test that needs a field left out
// altogether calls element itself.
std::string app(const std::string& adId, const std::string& appId, int version, const std::string& icon) {
    return element("OrbelApp",
                   {{"App_Ad_Id", adId}, {"App_Id", appId}, {"App_Icon_Version", std::to_string(version)},
                    {"App_Icon", icon}});
}

class HouseFaults : public ::testing::Test {
protected:
    // Stores a cache file as an earlier start would have.
    void cache(const std::string& file, const CacheObject& object) {
        // A fresh data folder has no OrbelAds folder until something is saved, so it is made here
        // first.
        std::filesystem::create_directories(data.path() / "OrbelAds");
        FileManager::SaveObjectAt(object, data.cacheFile(file));
    }
    // Priority 2 and delay 0.25 differ from the 1 and 0.1 that cachedAd uses by default, so a test
    // can see whether a record came from the answer or from the cache.
    std::string ad(const std::string& id, int version, const std::string& still = "a.png",
                   const std::string& sheet = "a-sheet.png") {
        return element("OrbelLocalAd", {{"Ad_ID", id},
                                        {"Ad_Link", "https://store.example/" + id},
                                        {"Ad_Version", std::to_string(version)},
                                        {"Ad_Priority", "2"},
                                        {"Ad_Width", "700"},
                                        {"Ad_Height", "100"},
                                        {"Banner_Delay", "0.25"},
                                        {"Banner_Location", web.image(still)},
                                        {"Mobile_Location", web.image(sheet)},
                                        {"WiFi_Location", ""}});
    }
    // Its link equals the one ad() sends for the same id. The short pictures {1, 2} and {3} match
    // no body served by the tests.
    static OrbelLocalAd cachedAd(const std::string& id, int version, int priority = 1) {
        return OrbelLocalAd(id, "https://store.example/" + id, version, priority, 700, 100, 0.1f, Bytes{1, 2},
                            Bytes{3}, "");
    }

    // The rig redirects the persistent data folder for as long as it lives. As a fixture member it
    // outlives every ModuleRig in a test body, so several starts in one test share the same cache
    // files.
    DataFolderRig data;
    AnswerServer web;
};

TEST_F(HouseFaults, OfflineFirstStartWithNoCacheSendsEveryRequestAndSavesNothing) {
    RecordingHttpClient offline;
    // Every request gets this failed answer. Its error text is expected again as the last line of
    // the logged download error below.
    offline.answer = {false, 0, "", "Couldn't connect to server", {}};
    platform::LogCapture log;
    ModuleRig start("http://server/", &offline);
    start.settle();
    EXPECT_EQ(start.module->installedApps, "");
    // An empty optional means that no list is known, which is a different state from a known list
    // without entries.
    EXPECT_FALSE(start.module->localApps.has_value());
    EXPECT_FALSE(start.module->catalogue.banners.has_value());
    EXPECT_FALSE(start.module->currentOrbelBanner);
    EXPECT_FALSE(std::filesystem::exists(data.path() / "OrbelAds"));
    std::vector<std::string> urls;
    for (const platform::HttpRequest& request : offline.requests) urls.push_back(request.url);
    // The order matters for the checks below, which pick requests by index: the app list first,
    // then the banner and interstitial catalogues, then the two served ads. A failure of one does
    // not stop those after it.
    EXPECT_EQ(urls, (std::vector<std::string>{"http://server/AppAds/GetOrbelApps.php",
                                              "http://server/AppAds/GetOrbelAds.php",
                                              "http://server/AppAds/GetOrbelAds.php",
                                              "http://server/AppAds/ServeOrbelAds.php",
                                              "http://server/AppAds/ServeOrbelAds.php"}));
    EXPECT_EQ(offline.requests[1].form[1], (std::pair<std::string, std::string>{"Ad_Type", "0"}));
    EXPECT_EQ(offline.requests[2].form[1], (std::pair<std::string, std::string>{"Ad_Type", "1"}));
    // Both catalogue requests log this same text, whichever ad type they ask for, hence two.
    EXPECT_EQ(log.count("Download Local Banner Error\nERROR: Download failed from http://server/AppAds/GetOrbelAds.php\n"
                        "Couldn't connect to server"),
              2);
    // The local choice found no list: no line about it.
    EXPECT_FALSE(log.contains("No Ad Selected"));

    // A banner waits; an interstitial is reported closed once, so the game can go on.
    start.module->ShowBannerAd();
    start.module->ShowInterstitialAd();
    start.frames(10);
    EXPECT_TRUE(start.views->views().empty());
    EXPECT_EQ(start.facade.seen, (std::vector<std::string>{"OnInterstitialClosed"}));
    EXPECT_FALSE(start.module->shownInterstitial);
    EXPECT_EQ(log.count("OrbelAdModule: no house interstitial to show (the ad server named none and there is no "
                        "cached catalogue): reported closed"),
              1);
    const platform::HttpRequest& report = *std::find_if(offline.requests.begin(), offline.requests.end(),
                                                        [](const auto& r) { return r.url.ends_with("Report.php"); });
    // Never shown, so no house close: source none, as the manager reports an unserved request.
    EXPECT_EQ(report.form, (platform::FormFields{{"APP_ID", "skitterax-android"}, {"AD_SOURCE", "-1"},
                                                 {"AD_TYPE", "1"}, {"AD_ACTION", "3"}, {"AD_ID", ""},
                                                 {"AD_MESSAGE", ""}}));
    // The next request tries the server again and closes again.
    start.module->ShowInterstitialAd();
    start.frames(10);
    // The facade's list accumulates over the test, so two entries mean one close for each of the
    // two requests.
    EXPECT_EQ(start.facade.seen, (std::vector<std::string>{"OnInterstitialClosed", "OnInterstitialClosed"}));
    EXPECT_TRUE(start.views->views().empty());
}

TEST_F(HouseFaults, AppListEntriesWithoutIdsAreSkippedAndOnlyDownloadsRewriteTheFile) {
    // "keep" is cached at the version the server will list. "gone" will be listed with an empty
    // App_Id, which counts as not listed and removes it from memory.
    cache("localApps.dat", std::vector<OrbelApps>{OrbelApps("keep", "com.orbel.keep", 3, Bytes{7}),
                                                  OrbelApps("gone", "com.orbel.gone", 1, Bytes{8})});
    // A save renames a new file over the old one and so changes the inode. An equal inode later
    // proves that nothing was written, which equal contents would not.
    const ino_t cached = data.inode("localApps.dat");
    web.appList = "<OrbelApps>" + app("keep", "com.orbel.keep", 3, web.image("keep.png")) +
                  app("gone", "", 1, web.image("gone.png")) + "</OrbelApps>";
    {
        ModuleRig start(web.base());
        start.settle();
        EXPECT_EQ(appIds(*start.module->localApps), (std::vector<std::string>{"keep"}));
        EXPECT_EQ(data.inode("localApps.dat"), cached);  // a pass that only removed saves nothing
    }
    // No icon is fetched for an unchanged version, nor for an entry that is skipped.
    EXPECT_EQ(web.requestsTo("/img/keep.png") + web.requestsTo("/img/gone.png"), 0u);

    // A new entry without "App_Icon" downloads the server's base address as its icon; a
    // failed icon keeps the new version, so it is not fetched again.
    web.appList = "<OrbelApps>" + app("keep", "com.orbel.keep", 4, web.image("missing.png")) +
                  element("OrbelApp", {{"App_Ad_Id", "noicon"}, {"App_Id", "com.orbel.noicon"}}) + "</OrbelApps>";
    {
        ModuleRig start(web.base());
        start.settle();
    }
    // Read back from disk, because what the next start sees is the file and not this module's
    // memory.
    const auto stored = data.load<std::vector<OrbelApps>>("localApps.dat");
    ASSERT_EQ(appIds(stored), (std::vector<std::string>{"keep", "noicon"}));
    EXPECT_EQ(stored[0].iconVersion, 4);
    // The icon cached for version 3 is not carried over to version 4: after the failed download
    // the entry holds no icon at all.
    EXPECT_EQ(stored[0].appIcon, std::nullopt);
    EXPECT_EQ(stored[1].iconVersion, 0);
    // "probe" is the body the test server gives for its base address.
    EXPECT_EQ(stored[1].appIcon, bytesOf("probe"));
    {
        ModuleRig start(web.base());
        start.settle();
    }
    // The count covers both starts. The second finds version 4 cached and version 4 listed, so it
    // has no reason to ask again.
    EXPECT_EQ(web.requestsTo("/img/missing.png"), 1u);
}

TEST_F(HouseFaults, CatalogueRulesForLinksVersionsAndImages) {
    web.images["/img/a.png"] = "still-a";
    web.images["/img/a-sheet.png"] = "sheet-a";
    // "linked" is listed at its cached version and stays. "unlinked" is listed with an empty link
    // and is dropped, although a good copy was cached.
    cache("localBannerAds.dat", std::vector<OrbelLocalAd>{cachedAd("linked", 1), cachedAd("unlinked", 1)});
    // Leaves out the version, the priority, the sizes and the animated picture's location, to show
    // what each absence turns into.
    const std::string noVersion = element("OrbelLocalAd", {{"Ad_ID", "noversion"},
                                                           {"Ad_Link", "https://store.example/nv"},
                                                           {"Banner_Location", web.image("a.png")}});
    const std::string unlinked = element("OrbelLocalAd", {{"Ad_ID", "unlinked"}, {"Ad_Link", ""}});
    web.catalogue[0] = "<OrbelLocalAds>" + ad("linked", 1) + unlinked + noVersion +
                       ad("nosheet", 1, "a.png", "absent-sheet.png") + "</OrbelLocalAds>";
    {
        ModuleRig start(web.base());
        start.settle();
        EXPECT_EQ(start.bannerIds(), (std::vector<std::string>{"linked", "noversion", "nosheet"}));
        const auto absent = start.banner("noversion");
        EXPECT_EQ(absent->Ad_Version, -1);
        EXPECT_EQ(absent->Ad_Priority, 0);
        EXPECT_EQ(absent->Ad_Animated, bytesOf("probe"));  // an empty location is the server's base itself
        const auto nosheet = start.banner("nosheet");
        EXPECT_EQ(nosheet->Ad_Banner, bytesOf("still-a"));
        // One failed picture does not cost the entry: the still is kept and only the sheet is
        // null.
        EXPECT_EQ(nosheet->Ad_Animated, std::nullopt);
        EXPECT_FLOAT_EQ(nosheet->Banner_Delay, 0.25f);
    }
    const auto stored = data.load<std::vector<OrbelLocalAd>>("localBannerAds.dat");
    ASSERT_EQ(stored.size(), 3u);
    EXPECT_EQ(stored[2].Ad_Animated, std::nullopt);

    // Version -1 sent explicitly equals the absent version: nothing is refreshed or written.
    const std::size_t stills = web.requestsTo("/img/a.png");
    // Taken after the first start has saved, so any write by the next start would show as a
    // different inode.
    const ino_t before = data.inode("localBannerAds.dat");
    web.catalogue[0] = "<OrbelLocalAds>" + ad("linked", 1) + ad("noversion", -1) +
                       ad("nosheet", 1, "a.png", "absent-sheet.png") + "</OrbelLocalAds>";
    {
        ModuleRig start(web.base());
        start.settle();
        // The answer now lists priority 2, but with an equal version none of its fields are taken
        // over and the 0 from the first start remains.
        EXPECT_EQ(start.banner("noversion")->Ad_Priority, 0);
    }
    EXPECT_EQ(web.requestsTo("/img/a.png"), stills);
    EXPECT_EQ(data.inode("localBannerAds.dat"), before);

    // No ad at all: memory is emptied, the file is kept for the next start.
    web.catalogue[0] = "<OrbelLocalAds></OrbelLocalAds>";
    {
        ModuleRig start(web.base());
        start.settle();
        // The list is known and empty here, unlike after a failed request with no cache, where it
        // has no value.
        EXPECT_TRUE(start.module->catalogue.banners.has_value());
        EXPECT_TRUE(start.bannerIds().empty());
    }
    EXPECT_EQ(data.inode("localBannerAds.dat"), before);
    EXPECT_EQ(data.load<std::vector<OrbelLocalAd>>("localBannerAds.dat").size(), 3u);
}

TEST_F(HouseFaults, AnImageAboveTheBodyCapIsAFailedDownload) {
    web.images["/img/a.png"] = std::string(4000, 'x');
    web.images["/img/a-sheet.png"] = "small";
    web.catalogue[1] = "<OrbelLocalAds>" + ad("big", 2) + "</OrbelLocalAds>";
    ModuleRig start(web.base());
    // Set between construction and settle, because the downloads run in the frames that settle
    // pumps. The still has 4000 bytes and breaks the cap of 1000, while the 5 bytes of the sheet
    // pass.
    start.module->server.imageLimits.maxBodyBytes = 1000;
    start.settle();
    ASSERT_EQ(start.interstitialIds(), (std::vector<std::string>{"big"}));
    EXPECT_EQ(start.module->catalogue.interstitials->front()->Ad_Banner, std::nullopt);
    EXPECT_EQ(start.module->catalogue.interstitials->front()->Ad_Animated, bytesOf("small"));
    // The entry is saved under its listed version despite the missing picture, so an equal version
    // at the next start gives no cause to download it again.
    EXPECT_EQ(data.load<std::vector<OrbelLocalAd>>("localInterstitialAds.dat")[0].Ad_Version, 2);
}

// A catalogue may not list more than its cache file can hold: with room for 20 KiB of
// pictures and 4 KiB a picture at most, entries are admitted while two more pictures at the
// cap would still fit. The rest are refused before any download, at every start alike, and
// what fits is saved.
TEST_F(HouseFaults, ACatalogueCostsNoMoreThanItsCacheFileHolds) {
    // An entry costs 6000 bytes when fetched, but admission reserves two pictures at the cap, 2 *
    // 4096 = 8192. With 12000 bytes held that makes 20192, just within the limit of 20480; with
    // 18000 held it makes 26192 and the entry is refused.
    web.images["/img/a.png"] = std::string(3000, 's');
    web.images["/img/a-sheet.png"] = std::string(3000, 'h');
    cache("localInterstitialAds.dat", std::vector<OrbelLocalAd>{cachedAd("stale", 1)});
    std::string list;
    for (int i = 0; i < 6; ++i) list += ad("big" + std::to_string(i), 1);
    web.catalogue[1] = "<OrbelLocalAds>" + ad("stale", 2) + list + "</OrbelLocalAds>";
    // Each call is a complete start with its own module and log, so the second call works only
    // from the cache file the first one left.
    const auto limitedStart = [&](const std::vector<std::string>& expected) {
        platform::LogCapture log;
        ModuleRig start(web.base());
        start.module->server.imageLimits.maxBodyBytes = 4096;
        start.module->catalogue.limits.maxPictureBytes = 20 * 1024;
        start.settle();
        EXPECT_EQ(start.interstitialIds(), expected);
        EXPECT_TRUE(log.contains("of the 7 interstitial ads listed were left out")) << "one line for all";
    };
    // 0, 6000 and 12000 bytes held admit one more (8192 at worst); 18000 does not.
    limitedStart({"stale", "big0", "big1"});
    // One still each for "stale", "big0" and "big1". The four refused entries caused no request.
    EXPECT_EQ(web.requestsTo("/img/a.png"), 3u);
    const auto stored = data.load<std::vector<OrbelLocalAd>>("localInterstitialAds.dat");
    ASSERT_EQ(stored.size(), 3u);
    // "stale" was cached at version 1, so it had to be downloaded again and took its share of the
    // room like a new entry.
    EXPECT_EQ(stored[0].Ad_Version, 2);

    limitedStart({"stale", "big0", "big1"});
    EXPECT_EQ(web.requestsTo("/img/a.png"), 3u) << "what was refused for size is not fetched again";

    // The entry count is bounded the same way, and an older version of a refused entry goes.
    web.catalogue[1] = "<OrbelLocalAds>" + ad("stale", 3) + ad("big0", 1) + "</OrbelLocalAds>";
    ModuleRig start(web.base());
    // With room for one entry, "big0" gets the place although "stale" is listed first: it is
    // already held at its listed version 1. "stale" would need version 3, is refused, and its
    // cached version 2 goes as well.
    start.module->catalogue.limits.maxEntries = 1;
    start.settle();
    EXPECT_EQ(start.interstitialIds(), (std::vector<std::string>{"big0"}));
}

TEST_F(HouseFaults, BadAnswersAreSkippedWithALogLineAndTheCacheIsKept) {
    struct Case {
        const char* name;
        std::string answer;
        std::vector<std::string> ids;  // in memory afterwards
        std::string logged;
    };
    // The cached version: only the bad value could change anything.
    const std::string entry = "<OrbelLocalAd><Ad_ID>cached</Ad_ID><Ad_Link>l</Ad_Link><Ad_Version>4</Ad_Version>";
    // Carries version 5, so if the second listing of a repeated id won, the version check below
    // would see 5 and not 4.
    const std::string newer = "<OrbelLocalAd><Ad_ID>cached</Ad_ID><Ad_Link>l</Ad_Link><Ad_Version>5</Ad_Version>";
    // In the version case, both ad() calls return the same text, so the position found in one is
    // valid in the other. The 13 characters of "<Ad_Version>0" are replaced by the same tag with
    // "x".
    const Case cases[] = {
        {"not XML", "<OrbelLocalAds><OrbelLocalAd>", {"cached"}, "banner catalogue answer is not XML"},
        {"plain text", "Service Unavailable", {"cached"}, "banner catalogue answer is not XML"},
        {"repeated id", "<r>" + entry + "</OrbelLocalAd>" + newer + "</OrbelLocalAd></r>", {"cached"},
         "lists \"cached\" again"},
        {"non-numeric version", "<r>" + ad("cached", 0).replace(ad("cached", 0).find("<Ad_Version>0"), 13, "<Ad_Version>x") + "</r>",
         {"cached"}, "\"Ad_Version\" \"x\" is not a 32-bit integer"},
        {"non-numeric priority", "<r>" + entry + "<Ad_Priority>2.5</Ad_Priority></OrbelLocalAd></r>", {"cached"},
         "\"Ad_Priority\" \"2.5\""},
        {"empty size", "<r>" + entry + "<Ad_Width></Ad_Width></OrbelLocalAd></r>", {"cached"}, "\"Ad_Width\" \"\""},
        {"huge size", "<r>" + entry + "<Ad_Height>99999999999</Ad_Height></OrbelLocalAd></r>", {"cached"},
         "\"Ad_Height\""},
        {"negative delay", "<r>" + entry + "<Banner_Delay>-1</Banner_Delay></OrbelLocalAd></r>", {"cached"},
         "\"Banner_Delay\" \"-1\" is not a finite number"},
        {"non-finite delay", "<r>" + entry + "<Banner_Delay>inf</Banner_Delay></OrbelLocalAd></r>", {"cached"},
         "\"Banner_Delay\" \"inf\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Written anew for each case, so no case depends on what the one before left behind.
        cache("localBannerAds.dat", std::vector<OrbelLocalAd>{cachedAd("cached", 4)});
        const std::string before = data.bytes("localBannerAds.dat");
        web.catalogue[0] = c.answer;
        // A log for each case, so that a line from an earlier one cannot satisfy the check.
        platform::LogCapture log;
        {
            ModuleRig start(web.base());
            start.settle();
            // The cached ad survives even when its own listing is skipped. An entry that cannot be
            // read is not treated as one the server has removed, which would have dropped it.
            EXPECT_EQ(start.bannerIds(), c.ids);
            if (!c.ids.empty()) {
                EXPECT_EQ(start.banner("cached")->Ad_Version, 4);
            }
        }
        EXPECT_EQ(data.bytes("localBannerAds.dat"), before);
        if (!c.logged.empty()) {
            EXPECT_TRUE(log.contains(c.logged));
        }
    }
}

TEST_F(HouseFaults, AnUnreadableCacheFileIsMissingUntilAGoodDownloadReplacesIt) {
    web.images["/img/a.png"] = "still-a";
    web.images["/img/a-sheet.png"] = "sheet-a";
    struct Case {
        const char* name;
        std::function<void(DataFolderRig&)> prepare;
    };
    const std::string file = "localBannerAds.dat";
    // Each case leaves the path in a different unusable state. "another kind" is a properly saved
    // cache file, but it holds a string where a list of ads is expected, so reading succeeds and
    // only the type is wrong.
    const Case cases[] = {
        {"truncated", [&](DataFolderRig& d) {
             // Starts from a real saved file and keeps its first half, so the beginning is still
             // genuine cache data.
             cache(file, std::vector<OrbelLocalAd>{cachedAd("x", 1)});
             const std::string whole = d.bytes(file);
             d.writeRaw(file, whole.substr(0, whole.size() / 2));
         }},
        {"corrupted", [&](DataFolderRig& d) { d.writeRaw(file, std::string(64, '\x5a')); }},
        {"another kind", [&](DataFolderRig&) { cache(file, std::string("com.orbel.zapbloom")); }},
        {"a folder", [&](DataFolderRig& d) { std::filesystem::create_directories(d.cacheFile(file)); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears what the previous case left. Without this, the folder case would find a regular
        // file at the path and could not create its directory.
        std::filesystem::remove_all(data.path() / "OrbelAds");
        c.prepare(data);
        // A folder has no bytes to compare, so the content checks are left out for it.
        const bool folder = std::filesystem::is_directory(data.cacheFile(file));
        const std::string before = folder ? "" : data.bytes(file);
        web.catalogue[0] = "";  // a failed catalogue request: nothing replaces the file
        platform::LogCapture log;
        {
            ModuleRig start(web.base());
            start.settle();
            // With no readable file and no usable answer there is no list at all, not an empty
            // one.
            EXPECT_FALSE(start.module->catalogue.banners.has_value());
        }
        // The path is logged exactly once per start, so the failure is reported without being
        // repeated.
        EXPECT_EQ(log.count(data.cacheFile(file).string()), 1);
        if (!folder) {
            // Reading a bad file neither deletes nor rewrites it; only a later successful download
            // does.
            EXPECT_EQ(data.bytes(file), before);
        }
        if (folder) continue;  // nothing can be written over a folder
        web.catalogue[0] = "<OrbelLocalAds>" + ad("fresh", 1) + "</OrbelLocalAds>";
        {
            ModuleRig start(web.base());
            start.settle();
        }
        EXPECT_EQ(data.load<std::vector<OrbelLocalAd>>(file)[0].Ad_Id, "fresh");
    }
}

TEST_F(HouseFaults, UnreadableAppAndInstalledAppFilesAreMissingToo) {
    // One file holds text in no cache format and the other is empty. Both have to read as missing,
    // without stopping the start.
    data.writeRaw("localApps.dat", "not a cache file");
    data.writeRaw("installedApps.dat", "");
    web.appList = "<OrbelApps/>";
    platform::LogCapture log;
    ModuleRig start(web.base());
    start.settle();
    EXPECT_EQ(start.module->installedApps, "");
    // The valid but empty answer still gives a known list, even though the file could not be read.
    EXPECT_TRUE(start.module->localApps.has_value());
    EXPECT_EQ(log.count(data.cacheFile("localApps.dat").string()), 1);
    EXPECT_EQ(log.count(data.cacheFile("installedApps.dat").string()), 1);
    // An answer without entries brings nothing to save, so the unreadable file stays in place.
    EXPECT_EQ(data.bytes("localApps.dat"), "not a cache file");
}

TEST_F(HouseFaults, AHangingOrTricklingServerEndsWithinTheLimitsAndTheCacheStays) {
    // Goes through the two server faults one at a time. Each flag is cleared at the end of its
    // pass, so the second pass tests trickling alone.
    for (std::atomic<bool>* fault : {&web.hangCatalogues, &web.trickleCatalogues}) {
        SCOPED_TRACE(fault == &web.hangCatalogues ? "hangs" : "trickles");
        cache("localBannerAds.dat", std::vector<OrbelLocalAd>{cachedAd("cached", 1, 3)});
        const std::string before = data.bytes("localBannerAds.dat");
        *fault = true;
        platform::LogCapture log;
        {
            ModuleRig start(web.base());
            // These limits have to end both kinds of request, because settle waits for every
            // routine. The body cap keeps its usual value, so it is not what ends them.
            start.module->server.answerLimits = {1.5, 0.5, platform::kAnswerLimits.maxBodyBytes};
            start.settle();
            EXPECT_EQ(start.bannerIds(), (std::vector<std::string>{"cached"}));
            // The local choice still serves from the cache.
            EXPECT_EQ(start.module->currentOrbelBanner, start.banner("cached"));
        }
        // The expected text stops after the address, before the client's own error message, so the
        // same check holds for both faults. It is counted twice because both catalogue requests
        // are affected.
        EXPECT_EQ(log.count("Download Local Banner Error\nERROR: Download failed from " + web.base() +
                            "AppAds/GetOrbelAds.php\n"),
                  2);
        // A request that was cut off leaves the file byte for byte as it was.
        EXPECT_EQ(data.bytes("localBannerAds.dat"), before);
        *fault = false;
    }
}

}  // namespace
