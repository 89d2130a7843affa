// The ad inspector in scripted headless runs of the game against the reference server: the
// network module's interstitial under the simulated SDK's no-fill, error and never-answering
// behaviour files, and the inspector's force control making the next interstitial a house one.
// The script opens the inspector with F2 (held for one frame), presses its buttons by name and waits on its facts.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/ads/house/HouseFixture.h"
#include "tests/game/adglue/HeadlessGame.h"

using namespace orbel;

namespace {

// Runs the game headless against a reference server, with the ad SDK's answers taken from a
// behaviour file, and checks the inspector's facts in the dumped states. The rig fills the
// server's catalog, starts it, builds the game on its address and writes the behaviour file; each
// run then writes a script and starts the game with it. Scripts wait on facts instead of counting
// frames, and exit code 0 tells that the waits were met. The checks then read the states recorded
// at those waits.
struct Rig {
    // Declared before the game, so it is destroyed after it and outlives the client that uses its
    // address.
    housetest::ReferenceServerRig server;
    std::unique_ptr<adgluetest::HeadlessGame> game;

    // Interstitials from the network (unless forced), the SDK scripted by BEHAVIOUR.
    explicit Rig(const std::string& behaviour) {
        // A single provider leaves the server no other choice, so the network is what it picks.
        server.catalog["providers"]["Interstitial"] = {{{"provider", "AdMob"}, {"weight", 1}}};
        server.start();
        game = std::make_unique<adgluetest::HeadlessGame>(server.base(), std::vector<std::string>{server.base()});
        const std::filesystem::path settings = game->assets() / "settings";
        // The stream closes with the statement, so the file is complete before a run reads it.
        std::ofstream(settings / "behaviour.json") << behaviour;
    }

    adgluetest::GameRun run(const std::string& script) {
        const std::filesystem::path file = game->assets() / "settings" / "script.json";
        std::ofstream(file) << script;
        app::AppOptions options;
        options.fps = 60;
        options.seed = 3;
        // 3000 frames at 60 a second give 50 seconds of game time in which the waits must be met.
        options.frames = 3000;
        options.dumpEvery = 1000;
        options.scene = "game";
        options.inputScript = file.string();
        // Given relative to the asset folder, the same file the constructor wrote.
        options.adBehaviour = "settings/behaviour.json";
        return game->start(options);
    }
};

// Opens the inspector, waits for the set-up, asks for an interstitial through the overlay's
// button, then waits for the decision and for the request's close.
std::string showUntilClosed() {
    // The empty key list in the second step lets F2 go. Waiting on event 0 works because the
    // newest event comes first, so the close takes that place when it happens.
    return R"([{"frame": 1, "keys": ["F2"]},
 {"frame": 2, "keys": [], "await": "/inspector/ready", "equals": true},
 {"frame": 3, "call": "InspectorInterstitialShow"},
 {"frame": 4, "await": "/inspector/interstitial/provider", "not": null},
 {"frame": 5, "await": "/inspector/interstitial/events/0/event", "equals": "Closed"}])";
}

// Gives null if no wait was met. The inspector must be open at the last wait, since a closed one
// leaves its key out of the state.
nlohmann::json lastInspector(const adgluetest::GameRun& run) {
    const std::vector<nlohmann::json> met = run.awaited();
    if (met.empty()) return nullptr;
    return met.back()["state"]["inspector"];
}

TEST(InspectorSession, NamesProviderStateAndReasonOfAFailedNetworkLoad) {
    struct Case {
        const char* name;
        const char* behaviour;
        const char* reason;
    };
    const Case cases[] = {
        {"no fill", R"({"interstitial": {"loads": ["no-fill"]}})", "No fill."},
        {"error", R"({"interstitial": {"loads": ["error"], "error": {"code": 2, "message": "Network error."}}})",
         "Network error."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig(c.behaviour);
        const adgluetest::GameRun run = rig.run(showUntilClosed());
        // Checked first: if a wait had failed, the last recorded state would belong to an earlier
        // step.
        ASSERT_EQ(run.exitCode, 0) << "every await was met";
        const nlohmann::json slot = lastInspector(run)["interstitial"];
        EXPECT_EQ(slot["provider"], "AdMob");
        EXPECT_EQ(slot["why"], "server");
        EXPECT_EQ(slot["state"], "idle");
        EXPECT_NE(slot["reason"].get<std::string>().find(c.reason), std::string::npos) << slot["reason"];
        // Newest first: the close that ends the request follows the failed load.
        ASSERT_GE(slot["events"].size(), 2u) << lastInspector(run).dump(1);
        EXPECT_EQ(slot["events"][0]["event"], "Closed");
        EXPECT_EQ(slot["events"][1]["event"], "FailedToLoad");
        EXPECT_EQ(slot["events"][1]["source"], "AdMob");
        EXPECT_EQ(lastInspector(run)["requests"]["ServeAds"]["status"], 200);
    }
}

TEST(InspectorSession, ALoadTheSdkNeverAnswersStaysLoadingInFlight) {
    Rig rig(R"({"interstitial": {"loads": ["never"]}})");
    // This load never ends, so there is no close to wait for; the script waits instead until the
    // network module has counted one interstitial request.
    const adgluetest::GameRun run = rig.run(R"([{"frame": 1, "keys": ["F2"]},
 {"frame": 2, "keys": [], "await": "/inspector/ready", "equals": true},
 {"frame": 3, "call": "InspectorInterstitialShow"},
 {"frame": 4, "await": "/inspector/interstitial/provider", "not": null},
 {"frame": 5, "await": "/inspector/network/interstitialRequests", "equals": 1}])");
    ASSERT_EQ(run.exitCode, 0) << "every await was met";
    const nlohmann::json facts = lastInspector(run);
    EXPECT_EQ(facts["interstitial"]["provider"], "AdMob");
    EXPECT_EQ(facts["interstitial"]["state"], "loading");
    EXPECT_GE(facts["network"]["loadsInFlight"].get<int>(), 1);
    EXPECT_EQ(facts["network"]["interstitialLimit"], 10);
    EXPECT_EQ(facts["network"]["rewardedLimit"], 11);
}

TEST(InspectorSession, ForcingTheHouseProviderShowsAHouseInterstitial) {
    // The network would fill this request, so a house interstitial can come only from the forced
    // choice and not from a fallback after a failure.
    Rig rig(R"({"interstitial": {"loads": ["fill"]}})");
    const adgluetest::GameRun run = rig.run(R"([{"frame": 1, "keys": ["F2"]},
 {"frame": 2, "keys": [], "await": "/inspector/ready", "equals": true},
 {"frame": 3, "call": "InspectorInterstitialHouse"},
 {"frame": 4, "call": "InspectorInterstitialShow", "await": "/ads/interstitialUp", "equals": true}])");
    ASSERT_EQ(run.exitCode, 0) << "every await was met";
    const nlohmann::json up = run.awaited().back()["state"];
    EXPECT_EQ(up["ads"]["interstitial"], "OrbelAds");
    EXPECT_EQ(up["inspector"]["interstitial"]["why"], "forced");
    EXPECT_EQ(up["inspector"]["interstitial"]["state"], "showing");
    EXPECT_EQ(up["inspector"]["interstitial"]["events"][0]["source"], "OrbelAds");
}

TEST(InspectorSession, TheDumpCarriesTheInspectorOnlyWhileItIsOpen) {
    Rig rig(R"({"interstitial": {"loads": ["fill"]}})");
    // F2 is released in the third step so that the fourth is a new press, which closes the
    // inspector. The last wait, for null, is met by the key being absent.
    const adgluetest::GameRun run = rig.run(R"([{"frame": 1, "await": "/ads/banner", "not": null},
 {"frame": 2, "keys": ["F2"]},
 {"frame": 3, "keys": [], "await": "/inspector/banner/state", "equals": "showing"},
 {"frame": 4, "keys": ["F2"]},
 {"frame": 5, "keys": [], "await": "/inspector", "equals": null}])");
    ASSERT_EQ(run.exitCode, 0) << "every await was met";
    const std::vector<nlohmann::json> met = run.awaited();
    ASSERT_EQ(met.size(), 3u);
    EXPECT_FALSE(met[0]["state"].contains("inspector"));
    // The inspector must agree with the game's own record of which provider's banner is up.
    EXPECT_EQ(met[1]["state"]["inspector"]["banner"]["serving"], met[1]["state"]["ads"]["banner"]);
    EXPECT_FALSE(met[2]["state"].contains("inspector"));
}

}  // namespace
