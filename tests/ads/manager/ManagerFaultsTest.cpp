// Faults of the three requests a serving decision depends on (GetAds at set-up, the probe of
// the ad server, ServeAds): whatever shape an answer takes, an interstitial asked for ends
// in exactly one close, within the (shortened) request limits.
#include "tests/ads/manager/ManagerFixture.h"

#include "platform/Log.h"

using namespace orbel;

using namespace managertest;

namespace {

struct Shape {
    const char* name;
    Reply reply;
};

const Shape kShapes[] = {
    {"404", Reply{404, "not here"}},
    {"500", Reply{500, "broken"}},
    {"empty", Reply{200, ""}},
    {"ERROR", Reply{200, "ERROR: no such app"}},
    {"not XML", Reply{200, "<<<Served_Ad"}},
    {"wrong root", Reply{200, "<Other><Served_Ad>AdMob</Served_Ad><Ad><Priority>1</Priority><Type>AdMob</Type></Ad></Other>"}},
    {"trickle", Reply{200, "", Reply::Shape::Trickle}},
    {"hang", Reply{200, "", Reply::Shape::Hang}},
};

struct Request {
    const char* name;
    std::vector<std::string> keys;
};

const Request kRequests[] = {
    {"GetAds", {"GetAds:1"}},
    {"probe", {"probe"}},
    {"ServeAds", {"ServeAds:1"}},
};

// Starts against `server`, asks for an interstitial and checks that exactly one close follows.
void expectOneClose(ManagerRig& start, const std::string& server) {
    start.start(ManagerRig::asset(server, {server + "site"}));
    start.ready();
    start.facade->ShowInterstitial();
    ASSERT_TRUE(start.pumpUntil([&] { return countOf(start.events, "OnInterstitialClosed") >= 1; }));
    start.chosen(&OrbelAdManager::selectingInterstitial);
    start.frames(90);  // past the show limit: a late second close would be here by now
    EXPECT_EQ(countOf(start.events, "OnInterstitialClosed"), 1);
    EXPECT_LE(countOf(start.events, "OnInterstitialShown"), 1);
    EXPECT_EQ(start.manager().currentShownInterstitial(), "");
    EXPECT_FALSE(start.manager().selectingInterstitial());
}

TEST(ManagerFaults, EveryAnswerShapeOfEveryRequestEndsInOneClose) {
    const std::string list = "<Ads><Ad><Priority>1</Priority><Type>AdMob</Type></Ad></Ads>";
    for (const Request& request : kRequests) {
        for (const Shape& shape : kShapes) {
            SCOPED_TRACE(std::string(request.name) + " answers " + shape.name);
            ScriptedAdServer web;
            for (int type = 0; type < 3; ++type) {
                web.set("GetAds:" + std::to_string(type), list);
                web.set("ServeAds:" + std::to_string(type), "<Served_Ad>AdMob</Served_Ad>");
            }
            for (const std::string& key : request.keys) web.set(key, shape.reply);
            platform::LogCapture quiet;
            ManagerRig start;
            expectOneClose(start, web.base());
        }
    }
}

TEST(ManagerFaults, ARefusingServerEndsInOneClose) {
    for (bool houseAds : {true, false}) {
        SCOPED_TRACE(houseAds ? "house ads serve offline" : "no house ads");
        platform::LogCapture quiet;
        ManagerRig start;
        const std::string dead = deadBase();
        nlohmann::json asset = ManagerRig::asset(dead, {dead + "site"});
        asset["AndroidEnabled"] = houseAds;
        start.start(asset);
        start.ready();
        start.facade->ShowInterstitial();
        ASSERT_TRUE(start.pumpUntil([&] { return countOf(start.events, "OnInterstitialClosed") >= 1; }));
        start.frames(90);
        EXPECT_EQ(countOf(start.events, "OnInterstitialClosed"), 1);
        EXPECT_EQ(start.world.calls, houseAds ? std::vector<std::string>{"OrbelAds.ShowInterstitialAd"}
                                              : std::vector<std::string>{});
    }
}

}  // namespace
