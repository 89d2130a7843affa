// A cache folder prepared with "orbel-cache write" (as QA does for an offline first start)
// is served from with no server at all.
#include "tests/ads/house/HouseFixture.h"

#include <cstdlib>

using namespace orbel;

namespace {

using namespace housetest;

TEST(PreparedCache, AnOfflineFirstStartServesTheCatalogueWrittenByTheTool) {
    DataFolderRig data;
    std::filesystem::create_directories(data.path() / "OrbelAds");
    const std::string command = std::string("'") + SKX_ORBEL_CACHE_EXE + "' write '" +
                                data.cacheFile("localBannerAds.dat").string() + "' < '" + SKX_FIXTURES +
                                "/nrbf/local-ads.json'";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;

    ModuleRig start(deadBase());
    start.settle();
    EXPECT_EQ(start.bannerIds(), (std::vector<std::string>{"b1", "b\xC3\xA9"}));
    ASSERT_TRUE(start.module->currentOrbelBanner);
    start.module->ShowBannerAd();
    ASSERT_EQ(start.views->count(Kind::Banner), 1u);
    const auto view = start.views->last(Kind::Banner);
    EXPECT_EQ(view->ad->Ad_Width, 320);
    EXPECT_EQ(view->ad->Ad_Link, "https://store.example/" + *view->ad->Ad_Id);
    ASSERT_TRUE(start.pumpUntil([&] { return view->started; }));
    start.settle();
    EXPECT_EQ(start.facade.seen, (std::vector<std::string>{"OnBannerLoaded"}));
    // Nothing came from a server: the prepared file is as written.
    EXPECT_FALSE(data.exists("localApps.dat"));
    EXPECT_EQ(start.banner("b1")->Ad_Version, 2);
}

}  // namespace
