// Loading a catalogue folder: a sound one loads, and every broken entry is refused at load
// with an error naming the file and the entry.
#include <fstream>
#include <functional>

#include <nlohmann/json.hpp>

#include "apps/orbel-ad-server/AdCatalog.h"
#include "apps/orbel-ad-server/WeightedChoice.h"
#include "platform/video/Image.h"
#include "tests/adserver/ServerFixture.h"

namespace adserver::test {
namespace {

using nlohmann::json;

void writePng(const std::filesystem::path& path, int width, int height) {
    // Four bytes per pixel, all 200, since only the size of the picture matters to the catalogue.
    // The ASSERT below leaves just this helper, not the test that called it.
    platform::Image image{width, height, std::vector<std::uint8_t>(static_cast<std::size_t>(width * height * 4), 200)};
    ASSERT_TRUE(platform::savePng(image, path.c_str())) << path;
}

// A catalogue that loads as it stands, used as the base for the broken variants. Its two apps
// differ on purpose: "one" has client ids and only a Google link, while "two" has no client ids
// and an Apple link as well. That gives both lookup rules and the link fallback something to act
// on.
json smallCatalogue() {
    return json::parse(R"({
      "providers": {
        "Banner": [{"provider": "OrbelAds", "weight": 2}, {"provider": "AdMob", "weight": 1}],
        "Interstitial": [{"provider": "OrbelAds", "weight": 1}],
        "Reward": []
      },
      "apps": [
        {"adId": "one", "packageId": "com.example.one", "title": "One", "iconVersion": 3, "icon": "icon.png",
         "clientIds": ["one-android", "one-ios"], "links": {"Google": "https://example.com/one"}},
        {"adId": "two", "packageId": "com.example.two", "title": "Two", "iconVersion": 1, "icon": "icon.png",
         "links": {"Google": "https://example.com/two", "Apple": "https://example.com/two-ios"}}
      ],
      "banners": [
        {"id": "b1", "app": "two", "version": 1, "priority": 1, "width": 20, "height": 10, "delay": 0.1,
         "image": "still.png", "sheet": "sheet.png"}
      ],
      "interstitials": [
        {"id": "i1", "app": "one", "version": 2, "priority": 1, "width": 10, "height": 10, "delay": 2,
         "image": "still.png", "sheet": "sheet.png", "wifi": "https://example.com/wifi"}
      ]
    })");
}

class CatalogTest : public ::testing::Test {
protected:
    TempFolder temp;

    // Makes the images but no catalog.json, which each test writes itself. The 40x20 sheet suits
    // both ads: it is a 2x2 grid of 20x10 banner frames and a 4x2 grid of 10x10 interstitial
    // frames. The fake file has a .png name but other content, so a check of the name alone would
    // let it through.
    void SetUp() override {
        std::filesystem::create_directories(temp.path() / "images");
        writePng(temp.path() / "images" / "icon.png", 16, 16);
        writePng(temp.path() / "images" / "still.png", 20, 10);
        writePng(temp.path() / "images" / "sheet.png", 40, 20);
        std::ofstream(temp.path() / "images" / "fake.png") << "GIF89a, not a PNG at all";
    }

    // The stream is a temporary, so the file is flushed and closed when the statement ends and a
    // load right after it sees the whole text. An earlier catalogue is overwritten.
    void write(const json& catalogue) { std::ofstream(temp.path() / "catalog.json") << catalogue.dump(2); }
};

TEST_F(CatalogTest, SoundCatalogueLoads) {
    write(smallCatalogue());
    const AdCatalog catalog = AdCatalog::load(temp.path());
    ASSERT_EQ(catalog.providers(AdType::Banner).size(), 2u);
    EXPECT_EQ(catalog.providers(AdType::Banner)[1].provider, "AdMob");
    EXPECT_TRUE(catalog.providers(AdType::Reward).empty());
    EXPECT_EQ(catalog.findRequester("one-ios"), catalog.findApp("one"));
    EXPECT_EQ(catalog.findRequester("one"), nullptr);  // listed ids replace the ad id
    // Without client ids an app is found as requester by its ad id.
    EXPECT_EQ(catalog.findRequester("two"), catalog.findApp("two"));
    const HouseAd& banner = catalog.houseAds(AdType::Banner)[0];
    EXPECT_EQ(catalog.linkFor(banner, "Apple"), "https://example.com/two-ios");
    // App "two" has no Amazon link, so the Google link stands in. This is why a catalogue without
    // a Google link is refused.
    EXPECT_EQ(catalog.linkFor(banner, "Amazon"), "https://example.com/two");
    EXPECT_EQ(catalog.houseAds(AdType::Interstitial)[0].wifi, "https://example.com/wifi");
    EXPECT_TRUE(catalog.houseAds(AdType::Reward).empty());
    ASSERT_NE(catalog.image("sheet.png"), nullptr);
    EXPECT_EQ(catalog.image("sheet.png")->size.width, 40);
}

TEST_F(CatalogTest, BrokenEntriesAreRefusedByName) {
    // Each entry damages one thing in a sound catalogue and names a part of the error it must
    // cause. Some values sit at the edge of a rule: 20 is not a multiple of the height 15, 1e-50
    // is positive as a double but becomes zero as a float, and 3000000000 is beyond a signed
    // 32-bit integer.
    const struct {
        std::function<void(json&)> spoil;
        std::string message;
    } cases[] = {
        {[](json& c) { c.erase("apps"); }, "apps is missing"},
        {[](json& c) { c["providers"].erase("Reward"); }, "providers.Reward is missing"},
        {[](json& c) { c["providers"]["Banner"][0]["provider"] = "Nobody"; }, "providers.Banner[0].provider"},
        {[](json& c) { c["providers"]["Banner"][1]["provider"] = "OrbelAds"; }, "lists OrbelAds twice"},
        {[](json& c) { c["providers"]["Banner"][0]["weight"] = -1; }, "providers.Banner[0].weight"},
        {[](json& c) { c["apps"][1]["adId"] = "one"; }, "apps[1].adId \"one\" is listed twice"},
        {[](json& c) { c["apps"][1]["clientIds"] = {"one-ios"}; }, "\"one-ios\" names two apps"},
        {[](json& c) { c["apps"][0]["links"].erase("Google"); }, "apps[0].links needs a \"Google\" link"},
        {[](json& c) { c["apps"][0]["title"] = "ERROR game"; }, "apps[0].title must not contain \"ERROR\""},
        {[](json& c) { c["apps"][0]["icon"] = "../catalog.json"; }, "is not a plain .png file name"},
        {[](json& c) { c["apps"][0]["icon"] = "absent.png"; }, "apps[0].icon"},
        {[](json& c) { c["apps"][0]["icon"] = "fake.png"; }, "is not a PNG file"},
        {[](json& c) { c["banners"][0]["app"] = "three"; }, "banners[0].app \"three\" is not in apps"},
        {[](json& c) { c["interstitials"][0]["id"] = "b1"; }, "interstitials[0].id \"b1\" is used twice"},
        {[](json& c) { c["banners"][0]["width"] = 30; }, "banners[0].image is 20x10, not the banner's 30x10"},
        {[](json& c) { c["interstitials"][0]["height"] = 15; }, "interstitials[0].sheet is 40x20, not a whole grid"},
        {[](json& c) { c["banners"][0]["delay"] = 0; }, "banners[0].delay"},
        {[](json& c) { c["banners"][0]["delay"] = 1e-50; }, "banners[0].delay must lie in (0, 60]"},
        {[](json& c) { c["banners"][0]["delay"] = 1e300; }, "banners[0].delay must lie in (0, 60]"},
        {[](json& c) { c["banners"][0]["delay"] = 60.5; }, "banners[0].delay must lie in (0, 60]"},
        {[](json& c) { c["banners"][0]["delay"] = -1; }, "banners[0].delay must lie in (0, 60]"},
        {[](json& c) { c["banners"][0]["version"] = "1"; }, "banners[0].version must be an integer"},
        {[](json& c) { c["banners"][0]["priority"] = 3000000000LL; }, "banners[0].priority must lie between"},
    };
    for (const auto& c : cases) {
        // A fresh copy for each case, so that the damage of one does not carry over and hide the
        // error of the next.
        json catalogue = smallCatalogue();
        c.spoil(catalogue);
        write(catalogue);
        try {
            AdCatalog::load(temp.path());
            // Reached only when load did not throw. An exception of another type is not caught
            // here and fails the test by itself.
            ADD_FAILURE() << "loaded despite: " << c.message;
        } catch (const CatalogError& error) {
            const std::string what = error.what();
            EXPECT_NE(what.find("catalog.json"), std::string::npos) << what;
            EXPECT_NE(what.find(c.message), std::string::npos) << what;
        }
    }
}

TEST_F(CatalogTest, UnreadableCatalogueFileIsAnError) {
    EXPECT_THROW(AdCatalog::load(temp.path()), CatalogError);  // no catalog.json yet
    // Cut off after a key, so the file exists but is not complete JSON. It must give the same
    // error type as the missing file above.
    std::ofstream(temp.path() / "catalog.json") << "{ \"providers\": ";
    EXPECT_THROW(AdCatalog::load(temp.path()), CatalogError);
}

TEST(WeightedChoiceTest, OnlyPositiveWeightsAreChosenInProportion) {
    RandomSource random(11);
    std::vector<int> counts(4, 0);
    constexpr int kDraws = 4000;
    // Weights that are zero or negative take no part, so index 0 has 3 of 4 chances and index 3
    // has 1 of 4. value() throws if no choice was made, which would end the test.
    for (int i = 0; i < kDraws; ++i) ++counts[chooseByWeight({3, 0, -2, 1}, random).value()];
    EXPECT_EQ(counts[1], 0);
    EXPECT_EQ(counts[2], 0);
    // The expected 4000 * 3/4 = 3000 has a standard deviation of sqrt(4000 * 0.75 * 0.25), about
    // 27.
    EXPECT_NEAR(counts[0], 3000, 150);  // about five standard deviations
    EXPECT_EQ(counts[0] + counts[3], kDraws);

    // Without a positive weight, in an empty list or otherwise, there is no choice at all rather
    // than a default index.
    EXPECT_FALSE(chooseByWeight({}, random));
    EXPECT_FALSE(chooseByWeight({0, -5}, random));
    // The result is the position in the list as given, not a position among the positive weights.
    EXPECT_EQ(chooseByWeight({0, 0, 1}, random), 2u);
}

}  // namespace
}  // namespace adserver::test
