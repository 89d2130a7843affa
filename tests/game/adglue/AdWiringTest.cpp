// The game with its ad glue wired on "Main Camera", through the headless runner against the
// reference server: a banner on the title, an interstitial at every second start, the
// dump's "ads" state; and with no server at all the run neither waits nor shows anything.
#include <gtest/gtest.h>

#include "tests/ads/house/HouseFixture.h"
#include "tests/game/adglue/HeadlessGame.h"

using namespace orbel;

namespace {

struct Start {
    std::vector<nlohmann::json> ads;  // the dump's "ads" state, per dumped frame
    std::optional<int> gameCount;     // "GameCount" at the end of the run
};

class GameStarts {
public:
    GameStarts(const std::string& server, const std::vector<std::string>& probes) : game_(server, probes) {}

    // One app start of FRAMES frames at 144 a second.
    Start start(std::uint64_t frames = 900) {
        app::AppOptions options;
        options.frames = frames;
        options.scene = "game";
        options.dumpEvery = 25;
        const adgluetest::GameRun run = game_.start(options);
        EXPECT_EQ(run.exitCode, 0);
        Start start;
        for (const nlohmann::json& line : run.lines) start.ads.push_back(line["state"]["ads"]);
        if (!run.lines.empty() && run.lines.back()["state"]["prefs"].contains("GameCount")) {
            start.gameCount = run.lines.back()["state"]["prefs"]["GameCount"].get<int>();
        }
        return start;
    }

private:
    adgluetest::HeadlessGame game_;
};

bool anyInterstitial(const Start& start) {
    for (const nlohmann::json& ads : start.ads) {
        if (!ads["interstitial"].is_null() && ads["readyToPlay"] == false) return true;
    }
    return false;
}

TEST(AdWiring, EverySecondStartShowsAnInterstitialAndTheTitleABanner) {
    housetest::ReferenceServerRig server;
    server.start();
    GameStarts starts(server.base(), {server.base()});

    const Start first = starts.start();
    ASSERT_FALSE(first.ads.empty());
    EXPECT_EQ(first.ads.back()["facade"], true);
    EXPECT_FALSE(first.ads.back()["banner"].is_null()) << "a banner on the title";
    EXPECT_FALSE(anyInterstitial(first));
    EXPECT_EQ(first.gameCount, 1);

    const Start second = starts.start();
    EXPECT_TRUE(anyInterstitial(second));
    EXPECT_EQ(second.gameCount, -1);

    const Start third = starts.start();
    EXPECT_FALSE(anyInterstitial(third));
    EXPECT_EQ(third.gameCount, 1);
}

TEST(AdWiring, WithoutAServerTheAdsFailQuietlyAndNothingWaits) {
    const std::string dead = adcoretest::deadBase();
    GameStarts starts(dead, {dead + "probe"});
    starts.start(60);
    const Start second = starts.start();
    ASSERT_FALSE(second.ads.empty());
    // The second start's interstitial was asked for and closed without being shown.
    EXPECT_FALSE(anyInterstitial(second));
    EXPECT_EQ(second.ads.back()["readyToPlay"], true);
    EXPECT_TRUE(second.ads.back()["interstitial"].is_null());
    EXPECT_EQ(second.gameCount, 1) << "an interstitial not shown leaves the next start to try again";
}

}  // namespace
