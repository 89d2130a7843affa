// The usage reporter: the day's count of reporters by the local date, the events it sends,
// and where the game scene's reporters send them.
#include <gtest/gtest.h>

#include <vector>

#include "engine/storage/Preferences.h"
#include "game/frontend/Report.h"
#include "platform/system/Analytics.h"
#include "platform/system/LocalClock.h"
#include "tests/game/frontend/FrontendFixture.h"

namespace {

using platform::LocalDateTime;
using Event = platform::RecordingAnalytics::Event;

// Passed to each reporter built directly here; event names end with it, as in "Sales 0.1.0".
constexpr const char* version = "0.1.0";

std::string systemInfo() { return std::string("System Info ") + version; }

// Constructing a reporter is what counts a session and sends the count, so no other call is needed
// before session and the events are checked. Within a case the reporters share one Preferences,
// which carries the count from one to the next.
TEST(Report, CountsReportersPerLocalDate) {
    struct Case {
        const char* what;
        std::vector<LocalDateTime> days;  // one reporter made on each
        std::vector<int> sessions;
    };
    const Case cases[] = {
        {"first reporter ever", {{2026, 12, 24}}, {1}},
        {"a second one the same day", {{2026, 12, 24, 9}, {2026, 12, 24, 23, 59}}, {1, 2}},
        {"a day later", {{2026, 12, 24}, {2026, 12, 25}}, {1, 1}},
        {"a month later on the same day number", {{2026, 11, 24}, {2026, 12, 24}}, {1, 1}},
        {"a year later on the same date", {{2025, 12, 24}, {2026, 12, 24}, {2026, 12, 24}}, {1, 1, 2}},
    };
    for (const Case& c : cases) {
        engine::Preferences prefs;
        platform::RecordingAnalytics analytics;
        platform::FixedLocalClock clock;
        std::vector<Event> expected;
        for (std::size_t i = 0; i < c.days.size(); ++i) {
            // The date has to be set before the reporter is made, because its constructor already
            // compares it with the stored one.
            clock.set(c.days[i]);
            game::Report report(prefs, analytics, clock, version);
            EXPECT_EQ(report.session, c.sessions[i]) << c.what << ", reporter " << i;
            expected.push_back({systemInfo(), {{"Session", std::to_string(c.sessions[i])}}});
        }
        EXPECT_EQ(analytics.events, expected) << c.what;
        EXPECT_EQ(prefs.intValue("Session"), c.sessions.back()) << c.what;
        EXPECT_EQ(prefs.intValue("Date"), c.days.back().day) << c.what << ": the day of the month, as before";
        // The whole date is what tells months and years apart. 24 November and 24 December 2026
        // share the day 24, but their date numbers are 20261124 and 20261224, so the count starts
        // again at 1.
        EXPECT_EQ(prefs.intValue("SessionDate"), c.days.back().dateNumber()) << c.what;
    }
}

TEST(Report, StoresWithoutTheWholeDateAreComparedByTheDayOfTheMonth) {
    struct Case {
        const char* what;
        engine::Preferences::Value session;
        int date;
        int expected;
    };
    const Case cases[] = {
        {"same day number", 4, 24, 5},
        {"another day number", 4, 23, 1},
        {"a count that is not a number", std::string("four"), 24, 1},
        {"a negative count", -3, 24, 1},
    };
    for (const Case& c : cases) {
        engine::Preferences prefs;
        // The count is stored as a number or as text, whichever the case holds, so that an
        // unusable "four" can be tried as well.
        std::visit([&](const auto& v) {
            using V = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<V, int>) prefs.setInt("Session", v);
            if constexpr (std::is_same_v<V, std::string>) prefs.setString("Session", v);
        }, c.session);
        // SessionDate is left unset, so only the day of the month can be compared. With the clock
        // on the 24th, a count of 4 stored for day 24 becomes 5, and one stored for day 23
        // restarts at 1. A text or negative count restarts at 1 even on the same day.
        prefs.setInt("Date", c.date);
        platform::RecordingAnalytics analytics;
        platform::FixedLocalClock clock({2026, 12, 24});
        EXPECT_EQ(game::Report(prefs, analytics, clock, version).session, c.expected) << c.what;
    }
}

TEST(Report, ClicksAreSentAfterTheNewReportersCountAndEmptyTitlesAsEmptyValues) {
    engine::Preferences prefs;
    platform::RecordingAnalytics analytics;
    platform::FixedLocalClock clock({2026, 12, 24});
    const std::string sales = std::string("Sales ") + version;
    {
        // The inner scope ends this reporter before the next is made, so the second one's count of
        // 2 can only come from the preferences.
        game::Report first(prefs, analytics, clock, version);  // the first panel's first press
        first.report("Sales", "Store Click", "Zapbloom");
        // nullopt and an empty string are different inputs: nullopt sends no event, while "" sends
        // one whose value is empty.
        first.report("Sales", "Trailer Click", std::nullopt);  // no data: nothing sent
    }
    game::Report second(prefs, analytics, clock, version);  // a second panel the same day
    second.report("Sales", "Trailer Click", "");  // a sibling index with no title
    const std::vector<Event> expected = {
        {systemInfo(), {{"Session", "1"}}},
        {sales, {{"Store Click", "Zapbloom"}}},
        {systemInfo(), {{"Session", "2"}}},
        {sales, {{"Trailer Click", ""}}},
    };
    // The comparison covers the order as well as the content: each reporter's count comes before
    // its clicks, and a skipped click leaves no gap or placeholder.
    EXPECT_EQ(analytics.events, expected);
}

TEST(Report, TheGameScenesReportersUseTheServiceAndClockTheAppGives) {
    platform::RecordingAnalytics analytics;
    platform::FixedLocalClock clock({2026, 12, 24});
    engine::Engine engine({}, {}, 1);
    game::GameConfig config;
    // The config holds plain pointers, so the service and the clock must outlive the engine. They
    // are declared before it and are therefore destroyed after it.
    config.analytics = &analytics;
    config.localClock = &clock;
    game::registerScenes(engine, config);
    engine.loadScene(game::gameSceneIndex);
    auto* services = engine.scene().find("Main Camera")->get<game::ReportServices>();
    ASSERT_NE(services, nullptr);
    // Making the reporter already sends one event, the day's count. Its version is read back from
    // the report below, because the scene supplies it and not this test.
    game::Report report = services->makeReport();
    ASSERT_EQ(analytics.events.size(), 1u);
    EXPECT_EQ(analytics.events[0].name, "System Info " + report.version);
    // Year, month and day as one decimal number, taken from the fixed clock and not from the
    // machine's date.
    EXPECT_EQ(engine.prefs().intValue("SessionDate"), 20261224);
}

}  // namespace
