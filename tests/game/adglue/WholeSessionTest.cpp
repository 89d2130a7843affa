// Whole sessions of the game as a player has them, through the headless runner with the ads
// on: scripts that wait for what the ads do (tests/fixtures/input/session-*.json), checked
// from the dump and from the reference server's report store.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "ads/vocabulary/DatabaseIds.h"
#include "tests/ads/house/HouseFixture.h"
#include "tests/game/adglue/HeadlessGame.h"

using namespace orbel;

namespace {

using OrbelDatabaseIds::AdAction;
using OrbelDatabaseIds::AdSource;
using OrbelDatabaseIds::AdType;

app::AppOptions session(const char* script, std::uint64_t frames) {
    app::AppOptions options;
    options.fps = 60;
    options.seed = 3;
    options.frames = frames;
    options.dumpEvery = 1000;
    options.inputScript = std::string(SKX_FIXTURES "/input/") + script;
    return options;
}

bool onTitle(const nlohmann::json& line) {
    return std::any_of(line["objects"].begin(), line["objects"].end(),
                       [](const nlohmann::json& o) { return o["name"] == "Title(Clone)"; });
}

// "source type action" of every report stored after the first `from`, e.g. "0 1 1" for a
// house interstitial shown. Reports travel on connections of their own, so the store's order
// is the order they arrived in, not always the order they were sent in.
std::vector<std::string> reportsSince(adserver::AdServer& server, std::size_t from) {
    std::vector<std::string> out;
    const std::vector<adserver::StoredReport> all = server.reports();
    for (std::size_t i = from; i < all.size(); ++i) {
        const adserver::AdReport& r = all[i].report;
        out.push_back(r.adSource + " " + r.adType + " " + r.adAction);
    }
    return out;
}

std::string report(AdSource source, AdType type, AdAction action) {
    return std::to_string(static_cast<int>(source)) + " " + std::to_string(static_cast<int>(type)) + " " +
           std::to_string(static_cast<int>(action));
}

// The reports of one provider and slot, sorted.
std::vector<std::string> only(const std::vector<std::string>& reports, AdSource source, AdType type) {
    const std::string prefix = std::to_string(static_cast<int>(source)) + " " + std::to_string(static_cast<int>(type)) + " ";
    std::vector<std::string> out;
    for (const std::string& r : reports) {
        if (r.rfind(prefix, 0) == 0) out.push_back(r);
    }
    std::sort(out.begin(), out.end());
    return out;
}

// Splash, title with a banner, a game lost three times, the continue accepted and paid for
// with a house interstitial, the same wave again with one life and the score, the next third
// hit declined, an interstitial over the game over, back to the title; then the later starts.
TEST(WholeSession, ContinueAndGameOverInterstitialsThenTheStartsThatAskForOne) {
    housetest::ReferenceServerRig server;
    // House interstitials only, so that the script closes them with their close button.
    server.catalog["providers"]["Interstitial"] = {{{"provider", "OrbelAds"}, {"weight", 1}}};
    server.start();
    adgluetest::HeadlessGame game(server.base(), {server.base()});

    const adgluetest::GameRun first = game.start(session("session-with-ads.json", 12000));
    ASSERT_EQ(first.exitCode, 0) << "every await of the script was met";
    const std::vector<nlohmann::json> met = first.awaited();
    ASSERT_EQ(met.size(), 8u);
    auto controller = [&](std::size_t i) { return met[i]["state"]["controller"]; };
    auto offer = [&](std::size_t i) { return met[i]["state"]["frontend"]["continue"]; };
    auto ads = [&](std::size_t i) { return met[i]["state"]["ads"]; };

    EXPECT_TRUE(onTitle(met[0])) << "the banner came on the title, after the splash";
    EXPECT_FALSE(met[0]["state"].contains("splash"));

    EXPECT_EQ(controller(1)["hit"], 3);
    EXPECT_EQ(offer(1)["countdown"], "15");
    const int wave = controller(1)["x"];
    const int score = controller(1)["score"];
    EXPECT_GT(score, 0);

    EXPECT_EQ(ads(2)["interstitial"], "OrbelAds") << "accepted: the continue's interstitial is up";
    EXPECT_EQ(offer(2)["continuing"], 2);
    EXPECT_EQ(offer(2)["countdown"], "15") << "frozen while the ad is up";
    EXPECT_FALSE(controller(2)["GameOver"].get<bool>());

    EXPECT_EQ(ads(3)["interstitialUp"], false) << "closed";
    EXPECT_EQ(controller(3)["hit"], 2) << "one life";
    EXPECT_EQ(controller(3)["x"], wave) << "the same wave";
    EXPECT_EQ(controller(3)["score"], score);
    EXPECT_FALSE(controller(3)["GameOver"].get<bool>());

    EXPECT_EQ(controller(4)["hit"], 3) << "the next hit is the third again";
    EXPECT_EQ(ads(5)["interstitial"], "OrbelAds") << "declined: an interstitial over the game over";
    EXPECT_TRUE(controller(5)["GameOver"].get<bool>());
    EXPECT_TRUE(offer(5).is_null());
    EXPECT_TRUE(onTitle(met[6])) << "closed onto the title";
    EXPECT_FALSE(ads(7)["banner"].is_null()) << "with its banner";
    const nlohmann::json& prefs = first.lines.back()["state"]["prefs"];
    EXPECT_EQ(prefs["HighScore"], score);
    EXPECT_EQ(prefs["GameCount"], -1) << "an interstitial was shown";

    const std::vector<std::string> firstReports = reportsSince(*server.server, 0);
    const std::vector<std::string> house = only(firstReports, AdSource::OrbelAds, AdType::Interstitial);
    const std::vector<std::string> shownClosed = {report(AdSource::OrbelAds, AdType::Interstitial, AdAction::Shown),
                                                  report(AdSource::OrbelAds, AdType::Interstitial, AdAction::Closed)};
    const std::vector<std::string> twice = {shownClosed[0], shownClosed[0], shownClosed[1], shownClosed[1]};
    EXPECT_EQ(house, twice) << "two house interstitials shown and closed, in the store";
    const std::string bannerProvider = ads(0)["banner"];
    const AdSource bannerSource = bannerProvider == "OrbelAds" ? AdSource::OrbelAds : AdSource::AdMob;
    EXPECT_FALSE(only(firstReports, bannerSource, AdType::Banner).empty()) << "the title banner was reported";

    // GameCount -1 makes the next start set it to 1 and ask for nothing; the one after asks.
    const adgluetest::GameRun second = game.start(session("title-banner.json", 900));
    ASSERT_EQ(second.exitCode, 0) << "the title's banner came";
    EXPECT_EQ(second.lines.back()["state"]["prefs"]["GameCount"], 1);
    const std::size_t afterSecond = server.server->reports().size();
    EXPECT_TRUE(only(reportsSince(*server.server, firstReports.size()), AdSource::OrbelAds, AdType::Interstitial).empty());

    const adgluetest::GameRun third = game.start(session("start-with-interstitial.json", 600));
    ASSERT_EQ(third.exitCode, 0) << "an interstitial at start, closed";
    ASSERT_EQ(third.awaited().size(), 2u);
    EXPECT_EQ(third.awaited()[0]["state"]["ads"]["interstitial"], "OrbelAds");
    EXPECT_EQ(third.lines.back()["state"]["prefs"]["GameCount"], -1);
    EXPECT_EQ(only(reportsSince(*server.server, afterSecond), AdSource::OrbelAds, AdType::Interstitial), shownClosed);
}

// The continue paid for by the ad network's interstitial, which its (simulated) user closes
// after two seconds.
TEST(WholeSession, ANetworkInterstitialPaysForTheContinueToo) {
    housetest::ReferenceServerRig server;
    server.catalog["providers"]["Interstitial"] = {{{"provider", "AdMob"}, {"weight", 1}}};
    server.start();
    adgluetest::HeadlessGame game(server.base(), {server.base()});
    const std::filesystem::path settings = game.assets() / "settings";
    std::ofstream(settings / "user-closes.json") << R"({"interstitial": {"latency": 0.5, "user": "close", "userDelay": 2}})";
    app::AppOptions options = session("session-network-continue.json", 12000);
    options.adBehaviour = "settings/user-closes.json";

    const adgluetest::GameRun run = game.start(options);
    ASSERT_EQ(run.exitCode, 0);
    const std::vector<nlohmann::json> met = run.awaited();
    ASSERT_EQ(met.size(), 5u);
    const nlohmann::json& offered = met[1]["state"]["controller"];
    EXPECT_EQ(offered["hit"], 3);
    EXPECT_EQ(met[2]["state"]["ads"]["interstitial"], "AdMob");
    EXPECT_EQ(met[2]["state"]["frontend"]["continue"]["continuing"], 2);
    const nlohmann::json& granted = met[3]["state"]["controller"];
    EXPECT_EQ(granted["hit"], 2);
    EXPECT_EQ(granted["x"], offered["x"]);
    EXPECT_EQ(granted["score"], offered["score"]);
    EXPECT_GT(met[3]["time"].get<double>() - met[2]["time"].get<double>(), 1.9) << "closed by its user, not at once";
    const std::vector<std::string> network = only(reportsSince(*server.server, 0), AdSource::AdMob, AdType::Interstitial);
    for (AdAction action : {AdAction::Shown, AdAction::Closed}) {
        EXPECT_NE(std::find(network.begin(), network.end(), report(AdSource::AdMob, AdType::Interstitial, action)),
                  network.end())
            << OrbelDatabaseIds::memberName(action);
    }
}

// The same session with no server and no cache: the ads fail quietly, and the continue is
// still granted (at once, once the connectivity probes have failed).
TEST(WholeSession, OfflineTheContinueIsStillGranted) {
    const std::string dead = adcoretest::deadBase();
    adgluetest::HeadlessGame game(dead, {dead + "probe"});
    const adgluetest::GameRun run = game.start(session("session-offline.json", 12000));
    ASSERT_EQ(run.exitCode, 0);
    const std::vector<nlohmann::json> met = run.awaited();
    ASSERT_EQ(met.size(), 5u);
    const nlohmann::json& offered = met[1]["state"]["controller"];
    const nlohmann::json& granted = met[2]["state"]["controller"];
    EXPECT_EQ(offered["hit"], 3);
    EXPECT_EQ(granted["hit"], 2);
    EXPECT_EQ(granted["x"], offered["x"]);
    EXPECT_EQ(granted["score"], offered["score"]);
    EXPECT_FALSE(granted["GameOver"].get<bool>());
    EXPECT_TRUE(met[2]["state"]["ads"]["banner"].is_null());
    EXPECT_EQ(met[3]["state"]["controller"]["hit"], 3);
    EXPECT_TRUE(met[4]["state"]["controller"]["GameOver"].get<bool>()) << "declined";
}

}  // namespace
