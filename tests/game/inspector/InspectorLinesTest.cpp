// The overlay's text from the inspector's facts: within its width and line budget, and
// saying plainly what is missing.
#include <gtest/gtest.h>

#include <string>

#include "game/inspector/InspectorLines.h"

namespace {

// Feeds hand-made facts to the function that writes the overlay's lines and checks the text it
// returns. One builder makes an ad slot in which only the provider varies; the other puts three
// slots, one failed request and two null modules into a document. The tests ask for a narrow width
// and few lines, then for room enough to keep whole sentences, and last pass no facts.
nlohmann::json slot(nlohmann::json provider) {
    return {{"serving", nullptr}, {"provider", provider}, {"why", "server"}, {"reason", "No fill."},
            {"state", "idle"},    {"stateSeconds", 2.5},  {"events", nlohmann::json::array()}};
}

// The address runs past 200 characters, so the limit of 60 has something to cut.
nlohmann::json facts() {
    return {{"ready", true},
            {"forced", nullptr},
            {"banner", slot("OrbelAds")},
            {"interstitial", slot("AdMob")},
            {"rewarded", slot(nlohmann::json())},
            {"requests",
             {{"GetAds",
               {{"address", "http://127.0.0.1:1/" + std::string(200, 'x')},
                {"inFlight", false},
                {"status", 0},
                {"bytes", 0},
                {"seconds", 30.0},
                {"error", "Timeout was reached"}}}}},
            {"house", nullptr},
            {"network", nullptr}};
}

TEST(InspectorLines, StayWithinTheirWidthAndLineBudget) {
    const std::vector<std::string> lines = game::inspectorLines(facts(), 60, 40);
    ASSERT_FALSE(lines.empty());
    for (const std::string& line : lines) EXPECT_LE(line.size(), 60u) << line;
    // Exactly 5 and not fewer: these facts have more to say than the budget allows.
    EXPECT_EQ(game::inspectorLines(facts(), 60, 5).size(), 5u);
}

TEST(InspectorLines, SayWhatIsMissingOrFailed) {
    const std::vector<std::string> lines = game::inspectorLines(facts(), 200, 60);
    auto has = [&](const std::string& needle) {
        for (const std::string& line : lines) {
            if (line.find(needle) != std::string::npos) return true;
        }
        return false;
    };
    // The null `serving` is written as "none", and the 2.5 seconds keep one decimal; request times
    // below have two.
    EXPECT_TRUE(has("Interstitial: idle 2.5 s, serving none"));
    EXPECT_TRUE(has("chose AdMob (server), last failure: No fill."));
    EXPECT_TRUE(has("GetAds: failed, 0 B, 30.00 s"));
    EXPECT_TRUE(has("House module: not built"));
    EXPECT_TRUE(has("Network module: not built"));

    const std::vector<std::string> none = game::inspectorLines(nullptr, 200, 60);
    ASSERT_EQ(none.size(), 2u);
    EXPECT_EQ(none[1], "The ad framework is not running (see the log).");
}

}  // namespace
