// The answers of the reference server to the framework's requests, over real HTTP, read the
// way the framework reads them.
#include <map>
#include <set>

#include "platform/video/Image.h"
#include "platform/Log.h"
#include "tests/adserver/ServerFixture.h"

namespace adserver::test {
namespace {

// The requester in most tests. The server knows this id as one of its six apps, so house ad
// answers for it draw on the other five.
constexpr const char* kOwnApp = "skitterax-android";

// Gives one entry per matching element, wherever it sits in the document. A missing child yields
// an empty string instead of being skipped, so the lists for two children of the same element line
// up by index.
std::vector<std::string> childTexts(const pugi::xml_document& doc, const char* element, const char* child) {
    std::vector<std::string> texts;
    for (const pugi::xpath_node& node : doc.select_nodes((std::string("//") + element).c_str())) {
        texts.emplace_back(node.node().child_value(child));
    }
    return texts;
}

class AnswersTest : public ServerFixture {
protected:
    // Asks for one provider and returns its name. Failures come back as text too: "no answer" for
    // a failed request or another status, the raw body when it is not XML, and an empty string
    // without a Served_Ad element. A caller that counts the results therefore sees a failure as an
    // extra name.
    std::string serveProvider(const std::string& type, const std::string& providers) {
        const httplib::Result result = post("/AppAds/ServeAds.php", {{"App", kOwnApp}, {"Ad_Type", type}, {"Ad_Provider", providers}});
        if (!result || result->status != 200) return "no answer";
        pugi::xml_document doc;
        if (!doc.load_string(result->body.c_str())) return result->body;
        return doc.child_value("Served_Ad");
    }

    // The form both house ad endpoints take. The installed apps are package ids separated by
    // commas, and an empty string means none.
    Form houseForm(const std::string& type, const std::string& installed, const std::string& device = "Google") {
        return {{"App", kOwnApp}, {"Ad_Type", type}, {"Device", device}, {"List_Of_Apps", installed}};
    }

    // The image behind a location of an answer, decoded.
    platform::Image image(const std::string& location) {
        // Failures are recorded with EXPECT and answered with an empty image, because the fatal
        // ASSERT macros cannot be used in a function that returns a value. The caller's size
        // checks then fail as well.
        const httplib::Result result = fetch(location);
        EXPECT_TRUE(result && result->status == 200) << location;
        if (!result) return {};
        const std::string& body = result->body;
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(body.data());
        std::optional<platform::Image> decoded = platform::decodeImage({bytes, body.size()}, location);
        EXPECT_TRUE(decoded) << location;
        return decoded.value_or(platform::Image{});
    }
};

TEST_F(AnswersTest, ProbeOfTheBaseAddressSucceeds) {
    const httplib::Result result = client->Get("/");
    ASSERT_TRUE(result);
    EXPECT_EQ(result->status, 200);
    EXPECT_FALSE(result->body.empty());
}

TEST_F(AnswersTest, ProviderListHoldsOnlyTheListedProvidersWithTheirWeights) {
    struct Case {
        const char* type;
        const char* listed;
        std::vector<std::pair<std::string, std::string>> expected;  // Type, Priority
    };
    // A provider appears only if the request lists it and the server has it for that type. For
    // type 2 the server offers AdMob alone, so listing OrbelAds adds nothing. Unknown names and
    // the empty item between two commas are passed over without spoiling the rest of the list.
    const Case cases[] = {
        {"0", "OrbelAds,AdMob", {{"OrbelAds", "3"}, {"AdMob", "1"}}},
        {"1", "AdMob", {{"AdMob", "1"}}},
        {"2", "OrbelAds,AdMob", {{"AdMob", "1"}}},
        {"0", "", {}},
        {"1", "Unknown,,OrbelAds", {{"OrbelAds", "3"}}},
    };
    for (const Case& c : cases) {
        const pugi::xml_document doc = answer("/AppAds/GetAds.php", {{"App", kOwnApp}, {"Ad_Type", c.type}, {"Ad_Provider", c.listed}});
        const std::vector<std::string> types = childTexts(doc, "Ad", "Type");
        const std::vector<std::string> priorities = childTexts(doc, "Ad", "Priority");
        std::vector<std::pair<std::string, std::string>> got;
        // Pairing by index relies on childTexts giving both lists one entry per Ad element.
        for (std::size_t i = 0; i < types.size(); ++i) got.emplace_back(types[i], priorities[i]);
        EXPECT_EQ(got, c.expected) << "type " << c.type << " listed " << c.listed;
    }
}

TEST_F(AnswersTest, ServedProviderIsDrawnByWeightFromTheListedOnes) {
    std::map<std::string, int> counts;
    // With a chance of 3/4 the mean is 300 draws and the standard deviation is sqrt(400 * 0.75 *
    // 0.25), about 8.7. Five of those are about 43, which gives the limits 256 and 344. A change
    // of the draw count or of the weights needs new limits.
    constexpr int kDraws = 400;
    for (int i = 0; i < kDraws; ++i) ++counts[serveProvider("1", "OrbelAds,AdMob")];
    // Exactly two names also proves that no draw failed, since serveProvider would have returned
    // an error text as a third key.
    ASSERT_EQ(counts.size(), 2u);
    // Weights 3 : 1; the bounds are five standard deviations wide.
    EXPECT_GT(counts["OrbelAds"], 256);
    EXPECT_LT(counts["OrbelAds"], 344);

    // With one candidate left the draw has a fixed result: the first request lists only AdMob, and
    // in the second only AdMob is available for type 2.
    EXPECT_EQ(serveProvider("0", "AdMob"), "AdMob");
    EXPECT_EQ(serveProvider("2", "OrbelAds,AdMob"), "AdMob");
}

TEST_F(AnswersTest, NoServableProviderIsAnErrorAnswer) {
    // Three ways to end up without a candidate: nothing listed, a provider the server does not
    // offer for type 2, and one it does not offer here at all.
    for (const char* listed : {"", "OrbelAds", "AppLovin"}) {
        const httplib::Result result = post("/AppAds/ServeAds.php", {{"App", kOwnApp}, {"Ad_Type", "2"}, {"Ad_Provider", listed}});
        ASSERT_TRUE(result);
        // The failure is told by the word ERROR in the body, not by the HTTP status, which stays
        // 200.
        EXPECT_EQ(result->status, 200);
        EXPECT_NE(result->body.find("ERROR"), std::string::npos) << listed;
    }
}

TEST_F(AnswersTest, AppListLeavesOutTheRequesterAndItsIconsDownload) {
    // Both client ids belong to the same app, so both must leave out that one app and get the same
    // five others. The comparison below includes their order.
    for (const char* requester : {"skitterax-android", "skitterax-ios"}) {
        const pugi::xml_document doc =
            answer("/AppAds/GetOrbelApps.php", {{"App", requester}, {"Device", "Google"}, {"List_Of_Apps", ""}});
        const std::vector<std::string> ids = childTexts(doc, "OrbelApp", "App_Ad_Id");
        EXPECT_EQ(ids, (std::vector<std::string>{"zapbloom", "cobaltkites", "tumblerock", "voltwisp", "glimmerfen"}));
        EXPECT_EQ(childTexts(doc, "OrbelApp", "App_Id")[0], "com.orbel.zapbloom");
        EXPECT_EQ(childTexts(doc, "OrbelApp", "App_Icon_Version")[0], "1");
    }
    // This requester matches no app of the catalogue, so nothing is left out and all six apps come
    // back. That way the icon of each app is fetched and decoded once.
    const pugi::xml_document doc =
        answer("/AppAds/GetOrbelApps.php", {{"App", "another-game"}, {"Device", "Apple"}, {"List_Of_Apps", ""}});
    const std::vector<std::string> icons = childTexts(doc, "OrbelApp", "App_Icon");
    ASSERT_EQ(icons.size(), 6u);
    for (const std::string& icon : icons) {
        const platform::Image decoded = image(icon);
        EXPECT_EQ(decoded.width, 128) << icon;
        EXPECT_EQ(decoded.height, 128) << icon;
    }
}

TEST_F(AnswersTest, HouseAdCatalogueSkipsOwnAndInstalledApps) {
    struct Case {
        const char* installed;
        std::size_t count;
        const char* absent;  // an id that must not be listed
    };
    // The requester's own app is gone from the start, leaving five ads, and each installed package
    // id removes one more: 5, 4, 3. When that would leave none, the installed list is disregarded
    // and the count returns to 5, but the requester's own ad stays out even then.
    const Case cases[] = {
        {"", 5, "banner-skitterax"},
        {"com.orbel.zapbloom", 4, "banner-zapbloom"},
        {"com.orbel.zapbloom,com.orbel.voltwisp", 3, "banner-voltwisp"},
        // With every sibling installed there is still something to show.
        {"com.orbel.zapbloom,com.orbel.cobaltkites,com.orbel.tumblerock,com.orbel.voltwisp,com.orbel.glimmerfen", 5,
         "banner-skitterax"},
    };
    for (const Case& c : cases) {
        const pugi::xml_document doc = answer("/AppAds/GetOrbelAds.php", houseForm("0", c.installed));
        const std::vector<std::string> ids = childTexts(doc, "OrbelLocalAd", "Ad_ID");
        EXPECT_EQ(ids.size(), c.count) << c.installed;
        EXPECT_EQ(std::count(ids.begin(), ids.end(), c.absent), 0) << c.installed;
    }
}

// Every listed ad has the fields the framework reads, its images decode, the still banner
// has the ad's size and the sheet is a whole grid of several frames of that size.
TEST_F(AnswersTest, HouseAdsCarryImagesTheViewsCanShow) {
    for (const char* type : {"0", "1"}) {
        const pugi::xml_document doc = answer("/AppAds/GetOrbelAds.php", houseForm(type, ""));
        const pugi::xpath_node_set ads = doc.select_nodes("//OrbelLocalAd");
        // Stops here on a wrong count; with an empty set the loop below would check nothing and
        // pass.
        ASSERT_EQ(ads.size(), 5u);
        for (const pugi::xpath_node& node : ads) {
            const pugi::xml_node ad = node.node();
            const std::string id = ad.child_value("Ad_ID");
            SCOPED_TRACE(id);
            // std::stoi throws on empty or non-numeric text, so a missing size fails the test at
            // this point.
            const int width = std::stoi(ad.child_value("Ad_Width"));
            const int height = std::stoi(ad.child_value("Ad_Height"));
            EXPECT_GE(std::stoi(ad.child_value("Ad_Priority")), 1);
            EXPECT_NO_THROW(std::stoi(ad.child_value("Ad_Version")));
            EXPECT_GT(std::stof(ad.child_value("Banner_Delay")), 0);
            // The delay must be written with a decimal point even when it is a whole number of
            // seconds.
            EXPECT_NE(std::string(ad.child_value("Banner_Delay")).find('.'), std::string::npos);
            // rfind with start position 0 can match only at the beginning, so this is a prefix
            // test; the same form is used for the other links and locations.
            EXPECT_EQ(std::string(ad.child_value("Ad_Link")).rfind("https://play.google.com/", 0), 0u);
            // Only the presence of the element is required. Its text may be empty, since an ad
            // need not have such a location.
            ASSERT_TRUE(ad.child("WiFi_Location"));

            const platform::Image still = image(ad.child_value("Banner_Location"));
            // Only a banner's still image must have the ad's exact size. For type 1 it is enough
            // that the image decodes.
            if (std::string(type) == "0") {
                EXPECT_EQ(still.width, width);
                EXPECT_EQ(still.height, height);
            }
            const platform::Image sheet = image(ad.child_value("Mobile_Location"));
            // Both sizes are divisors below, so zero has to stop the test first.
            ASSERT_GT(width, 0);
            ASSERT_GT(height, 0);
            EXPECT_EQ(sheet.width % width, 0);
            EXPECT_EQ(sheet.height % height, 0);
            // Columns times rows gives the number of frames. For a 320x50 ad, a 640x100 sheet
            // holds 2 * 2 = 4 frames and just passes.
            EXPECT_GE((sheet.width / width) * (sheet.height / height), 4);
        }
    }
}

TEST_F(AnswersTest, LinksFollowTheDevice) {
    // Each store device gets a link to its own shop, while Development gets the Google one.
    const struct {
        const char* device;
        const char* prefix;
    } cases[] = {{"Google", "https://play.google.com/"}, {"Amazon", "https://www.amazon.com/"},
                 {"Apple", "https://apps.apple.com/"}, {"Development", "https://play.google.com/"}};
    for (const auto& c : cases) {
        const pugi::xml_document doc = answer("/AppAds/ServeOrbelAds.php", houseForm("1", "", c.device));
        EXPECT_EQ(std::string(doc.child("OrbelAd").child_value("Ad_Link")).rfind(c.prefix, 0), 0u) << c.device;
    }
}

TEST_F(AnswersTest, ServedHouseAdIsAnEligibleAdByWeight) {
    std::map<std::string, int> counts;
    constexpr int kDraws = 600;
    for (int i = 0; i < kDraws; ++i) {
        // One installed app besides the requester's own leaves four eligible ads for the draw.
        const pugi::xml_document doc = answer("/AppAds/ServeOrbelAds.php", houseForm("0", "com.orbel.zapbloom"));
        const pugi::xml_node ad = doc.child("OrbelAd");
        ASSERT_TRUE(ad);
        // A served ad carries no version and no priority.
        EXPECT_FALSE(ad.child("Ad_Version"));
        EXPECT_FALSE(ad.child("Ad_Priority"));
        ++counts[ad.child_value("Ad_ID")];
    }
    const std::set<std::string> expected = {"banner-cobaltkites", "banner-tumblerock", "banner-voltwisp",
                                            "banner-glimmerfen"};
    std::set<std::string> served;
    for (const auto& [id, count] : counts) served.insert(id);
    // Comparing whole sets checks both directions: no ineligible ad was served, and each eligible
    // one came up at least once.
    EXPECT_EQ(served, expected);
    // Priorities 3 and 2 of 10 in all: about 180 against 120.
    EXPECT_GT(counts["banner-tumblerock"], counts["banner-voltwisp"]);
}

TEST_F(AnswersTest, LocationsUseTheAddressTheRequestCameIn) {
    const std::string host = "localhost:" + std::to_string(server->port());
    // A well-formed Host header is echoed into the image addresses, with its port if it has one
    // and without one otherwise. The rest fall back to the server's own base address: markup
    // characters, several colons outside brackets, an empty port, a port above 65535 or with a
    // sign, an unclosed or empty bracket, text after the bracket, and a missing host name.
    const struct {
        std::string hostHeader;
        std::string expectedBase;
    } cases[] = {
        {host, "http://" + host + "/"},
        {"localhost", "http://localhost/"},
        {"[::1]:8642", "http://[::1]:8642/"},
        {"evil\"/><x>", server->baseUrl()},
        {"127.0.0.1:1:2:3", server->baseUrl()},
        {"127.0.0.1:", server->baseUrl()},
        {"127.0.0.1:99999", server->baseUrl()},
        {"127.0.0.1:+80", server->baseUrl()},
        {"[::1", server->baseUrl()},
        {"[::1]x", server->baseUrl()},
        {"[]:80", server->baseUrl()},
        {":80", server->baseUrl()},
    };
    for (const auto& c : cases) {
        const httplib::Headers headers = {{"Host", c.hostHeader}};
        // The request goes through the client directly because the Host header has to be set by
        // hand. The app name is unknown to the catalogue, which does not keep an ad from being
        // served.
        const httplib::Result result = client->Post("/AppAds/ServeOrbelAds.php", headers,
                                                    "App=a&Ad_Type=0&Device=Google&List_Of_Apps=",
                                                    "application/x-www-form-urlencoded");
        ASSERT_TRUE(result);
        pugi::xml_document doc;
        // The answer has to stay readable XML even for the header that holds a quote and angle
        // brackets.
        ASSERT_TRUE(doc.load_string(result->body.c_str())) << result->body;
        const std::string location = doc.child("OrbelAd").child_value("Banner_Location");
        EXPECT_EQ(location.rfind(c.expectedBase + "AppAds/Images/", 0), 0u) << c.hostHeader << ": " << location;
    }
}

TEST_F(AnswersTest, UnknownImagesAreNotFound) {
    // Has to exist before the requests are made, so that their log lines are captured.
    platform::LogCapture log;
    // An unknown name, a path that tries to climb out of the image folder with an encoded slash,
    // and the bare folder must all look alike: a plain 404.
    for (const char* path : {"/AppAds/Images/nothing.png", "/AppAds/Images/..%2Fcatalog.json", "/AppAds/Images/"}) {
        const httplib::Result result = client->Get(path);
        ASSERT_TRUE(result) << path;
        EXPECT_EQ(result->status, 404) << path;
    }
    // One warning per refused request and nothing else in the log.
    ASSERT_EQ(log.lines().size(), 3u);
    for (const platform::LogCapture::Line& line : log.lines()) {
        EXPECT_EQ(line.level, platform::LogLevel::Warning);
        EXPECT_NE(line.text.find(" 404 from "), std::string::npos) << line.text;
    }
}

}  // namespace
}  // namespace adserver::test
