// The best score's one owner: what a stored "HighScore" entry reads as, and when a score
// replaces it.
#include <gtest/gtest.h>

#include <functional>

#include "engine/storage/Preferences.h"
#include "game/playfield/GamePrefs.h"

namespace {

using engine::Preferences;
using game::BestScore;

// Runs a table of stored "HighScore" entries through BestScore, from a missing one to wrong types.
// Each case seeds a store, checks what the best reads as, shows that an equal score is refused,
// and then replaces the best with a score one higher. The order matters, because the last step
// overwrites the entry that the earlier checks read.
TEST(BestScore, EachStoredEntryReadsAsItsBestAndIsReplacedOnlyByABetterScore) {
    struct Case {
        const char* what;
        std::function<void(Preferences&)> seed;
        int value;         // what the best reads as
        bool matchesValue;  // is(value): only a usable entry matches a score
        bool zeroStored;   // storeZeroWhenMissing() stores
    } cases[] = {
        {"no entry", [](Preferences&) {}, 0, false, true},
        {"zero", [](Preferences& p) { p.setInt("HighScore", 0); }, 0, true, false},
        {"a best", [](Preferences& p) { p.setInt("HighScore", 4200); }, 4200, true, false},
        {"a negative int", [](Preferences& p) { p.setInt("HighScore", -5); }, 0, false, false},
        {"a float", [](Preferences& p) { p.setFloat("HighScore", 4200.0f); }, 0, false, false},
        {"a string", [](Preferences& p) { p.setString("HighScore", "lots"); }, 0, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Preferences prefs;
        c.seed(prefs);
        BestScore best(prefs);
        EXPECT_EQ(best.value(), c.value);
        // An unusable entry reads as 0 but does not match 0, which tells it apart from a stored
        // zero.
        EXPECT_EQ(best.is(c.value), c.matchesValue);
        EXPECT_FALSE(best.is(c.value + 1));

        EXPECT_FALSE(best.record(c.value)) << "an equal score is no new best";
        EXPECT_EQ(best.value(), c.value);

        // A second store takes the possible zero write, so prefs keeps its seeded entry for the
        // last record() below.
        Preferences fresh;
        c.seed(fresh);
        EXPECT_EQ(BestScore(fresh).storeZeroWhenMissing(), c.zeroStored);
        EXPECT_EQ(fresh.hasKey("HighScore"), true);
        EXPECT_EQ(BestScore(fresh).value(), c.value) << "an existing entry is left as it is";

        // One point is enough: 4201 beats 4200, and 1 replaces a missing, negative or wrongly
        // typed entry.
        EXPECT_TRUE(best.record(c.value + 1));
        EXPECT_EQ(prefs.intValue("HighScore"), c.value + 1);
        EXPECT_TRUE(best.is(c.value + 1));
    }
}

}  // namespace
