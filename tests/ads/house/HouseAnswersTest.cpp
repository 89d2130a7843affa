// The three answers' parsers on their own: number rules, entries skipped, answers refused.
#include <gtest/gtest.h>

#include "ads/house/HouseAnswers.h"
#include "platform/Log.h"

using namespace orbel;

namespace {

using OrbelDatabaseIds::AdType;

// Each text goes through both number parsers. The integer parser trims spaces and takes a sign,
// but gives no value for a fraction, an exponent or a number outside 32 bits. The delay parser
// takes fractions and exponents, but refuses negative and non-finite values, so " -1 " is the
// integer -1 and no delay.
TEST(HouseAnswers, NumbersAreParsedStrictly) {
    struct Case {
        const char* text;
        std::optional<std::int32_t> integer;
        std::optional<float> delay;
    };
    // A float cannot hold 2147483647 and rounds it to 2147483648, so those two rows expect the
    // same delay and differ only in the integer column.
    const Case cases[] = {
        {"7", 7, 7.0f},          {" -1 ", -1, std::nullopt}, {"+3", 3, 3.0f},
        {"", std::nullopt, std::nullopt},                  {"0.12", std::nullopt, 0.12f},
        {"2147483647", 2147483647, 2147483647.0f},         {"2147483648", std::nullopt, 2147483648.0f},
        {"1e2", std::nullopt, 100.0f},                     {"inf", std::nullopt, std::nullopt},
        {"nan", std::nullopt, std::nullopt},               {"1e99", std::nullopt, std::nullopt},
        {"12px", std::nullopt, std::nullopt},              {"++1", std::nullopt, std::nullopt},
        {"0x10", std::nullopt, std::nullopt},              {"1,5", std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(house::parseInteger(c.text), c.integer);
        const std::optional<FrameDelay> delay = house::parseDelay(c.text);
        // Compares stored() because seconds() replaces a delay outside the played range with the
        // default, which would hide what was parsed.
        EXPECT_EQ(delay ? std::optional<float>(delay->stored()) : std::nullopt, c.delay);
    }
}

TEST(HouseAnswers, ListEntriesAtAnyDepthWithSkipsAndKeptIds) {
    platform::LogCapture log;
    // The first "one" is found although it sits a level deeper than its siblings. "two" has an
    // unreadable version, so only its id is kept. The second "one" loses to the first, and the
    // entry with an empty ad id yields neither an entry nor a kept id.
    const auto apps = house::parseAppList(
        "<a><b><OrbelApp><App_Ad_Id>one</App_Ad_Id><App_Id>com.one</App_Id></OrbelApp></b>"
        "<OrbelApp><App_Ad_Id>two</App_Ad_Id><App_Id>com.two</App_Id><App_Icon_Version>v2</App_Icon_Version></OrbelApp>"
        "<OrbelApp><App_Ad_Id>one</App_Ad_Id><App_Id>com.again</App_Id></OrbelApp>"
        "<OrbelApp><App_Ad_Id></App_Ad_Id><App_Id>com.none</App_Id></OrbelApp></a>");
    ASSERT_TRUE(apps);
    ASSERT_EQ(apps->entries.size(), 1u);
    EXPECT_EQ(apps->entries[0].appId, "com.one");
    EXPECT_EQ(apps->entries[0].iconVersion, 0);
    EXPECT_EQ(apps->keptIds, (std::vector<std::string>{"two"}));
    EXPECT_TRUE(log.contains("app list entry \"two\" is skipped: \"App_Icon_Version\" \"v2\" is not a 32-bit integer"));
    EXPECT_TRUE(log.contains("the app list lists \"one\" again"));

    // Here the entry is itself the root element, with no list around it, and is still found.
    const auto ads = house::parseCatalogue("<OrbelLocalAd><Ad_ID>x</Ad_ID><Ad_Link>l</Ad_Link></OrbelLocalAd>",
                                           AdType::Interstitial);
    ASSERT_TRUE(ads);
    // An ad without a version gets -1, whereas an app without an icon version gets 0.
    EXPECT_EQ(ads->entries[0].version, -1);
    EXPECT_FALSE(house::parseCatalogue("<unclosed>", AdType::Interstitial));
    EXPECT_TRUE(log.contains("the interstitial catalogue answer is not XML"));
}

// A catalogue entry keeps a delay the views do not play as given (they play 0.5 s), as sent,
// so that the cache file stores what the server said.
TEST(HouseAnswers, DelaysOutsideThePlayedRangeAreKeptAsSent) {
    const auto ads = house::parseCatalogue(
        "<OrbelLocalAds><OrbelLocalAd><Ad_ID>absent</Ad_ID><Ad_Link>l</Ad_Link></OrbelLocalAd>"
        "<OrbelLocalAd><Ad_ID>zero</Ad_ID><Ad_Link>l</Ad_Link><Banner_Delay>0.0</Banner_Delay></OrbelLocalAd>"
        "<OrbelLocalAd><Ad_ID>long</Ad_ID><Ad_Link>l</Ad_Link><Banner_Delay>90.0</Banner_Delay></OrbelLocalAd>"
        "</OrbelLocalAds>",
        AdType::Banner);
    ASSERT_TRUE(ads);
    ASSERT_EQ(ads->entries.size(), 3u);
    for (const auto& entry : ads->entries) EXPECT_EQ(entry.delay.seconds(), FrameDelay::kDefaultSeconds) << entry.id;
    // A missing delay equals a default-constructed FrameDelay, while the sent 0.0 and 90.0 stay
    // readable through stored().
    EXPECT_EQ(ads->entries[0].delay, FrameDelay());
    EXPECT_EQ(ads->entries[1].delay.stored(), 0.0f);
    EXPECT_EQ(ads->entries[2].delay.stored(), 90.0f);
}

TEST(HouseAnswers, AServedAdIsRefusedWholeForAWrongRootOrABadNumber) {
    platform::LogCapture log;
    const auto served = house::parseServedAd(
        "<OrbelAd><Ad_ID>i</Ad_ID><Ad_Link>l</Ad_Link><Ad_Width>400</Ad_Width><Banner_Delay>1.5</Banner_Delay>"
        "<Banner_Location>s.png</Banner_Location></OrbelAd>",
        AdType::Banner);
    ASSERT_TRUE(served);
    EXPECT_EQ(served->width, 400);
    EXPECT_EQ(served->height, 0);
    EXPECT_FLOAT_EQ(served->delay.stored(), 1.5f);
    struct Case {
        const char* answer;
        const char* logged;
    };
    // The second row has a usable id and only one bad number, yet the whole answer is refused. In
    // a list, such a number costs only its own entry.
    const Case cases[] = {
        {"<Served_Ad>OrbelAds</Served_Ad>", "root is \"Served_Ad\", not \"OrbelAd\""},
        {"<OrbelAd><Ad_ID>i</Ad_ID><Ad_Height>tall</Ad_Height></OrbelAd>", "\"Ad_Height\" \"tall\""},
        {"<OrbelAd><Banner_Delay>-0.5</Banner_Delay></OrbelAd>", "\"Banner_Delay\" \"-0.5\""},
        {"<OrbelAd>", "served banner answer is not XML"},
        {"", "served banner answer is not XML"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        // The last two rows expect the same text, so without clearing, the line from one would
        // satisfy the next.
        log.clear();
        EXPECT_FALSE(house::parseServedAd(c.answer, AdType::Banner));
        EXPECT_TRUE(log.contains(c.logged));
    }
}

}  // namespace
