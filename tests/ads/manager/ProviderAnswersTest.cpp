// The two provider answers' parsers on shapes the servers in the other tests do not send.
#include <gtest/gtest.h>

#include "ads/manager/ProviderAnswers.h"

using namespace orbel;

namespace {

TEST(ProviderAnswers, AdListsAreCheckedWholeBeforeUse) {
    struct Case {
        const char* xml;
        std::optional<std::vector<ServedAd>> list;
    };
    using List = std::vector<ServedAd>;
    // The numbers sit on the edges of a 32-bit int: 2147483647 is read, 2147483648 gives nullopt.
    // The lowest value is spelled -2147483647 - 1 because the literal 2147483648 does not fit an
    // int before the minus is applied. One bad entry rejects the whole list, so the good ad before
    // <Ad/> is not returned. Nullopt and an empty list are different answers: <Ads/> is a valid
    // list of no ads.
    const Case cases[] = {
        {"<Ads><Ad><Priority>2147483647</Priority><Type>AdMob</Type></Ad></Ads>", List{{"AdMob", 2147483647}}},
        {"<Ads><Ad><Priority>2147483648</Priority><Type>AdMob</Type></Ad></Ads>", std::nullopt},
        {"<Ads><Ad><Priority>-2147483648</Priority><Type>AdMob</Type></Ad></Ads>", List{{"AdMob", -2147483647 - 1}}},
        {"<Ads><Ad><Priority>1e3</Priority><Type>AdMob</Type></Ad></Ads>", std::nullopt},
        {"<Ads><Ad><Priority>+</Priority><Type>AdMob</Type></Ad></Ads>", std::nullopt},
        {"<Ads><Ad><Priority> </Priority><Type>AdMob</Type></Ad></Ads>", std::nullopt},
        {"<Ads><Ad><Priority>1</Priority><Type><![CDATA[OrbelAds]]></Type></Ad></Ads>", List{{"OrbelAds", 1}}},
        {"<Ads><Ad><Priority>1</Priority><Type/></Ad></Ads>", List{{"", 1}}},
        {"<Ads><Ad><Priority>1</Priority><Type>AdMob</Type></Ad><Ad/></Ads>", std::nullopt},
        {"<Ads>", std::nullopt},
        {"just text", std::nullopt},
        {"<Ads/>", List{}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(manager::parseAdList(c.xml), c.list) << c.xml;
    }
}

TEST(ProviderAnswers, ServedProviderIsTheRootsText) {
    struct Case {
        const char* xml;
        std::optional<std::string> provider;
    };
    // Only the root element counts, and its name is compared with case: served_ad and a Served_Ad
    // nested in Other both give nullopt. An empty root is a valid answer with empty text.
    const Case cases[] = {
        {"<Served_Ad>AdMob</Served_Ad>", "AdMob"},
        {"<?xml version=\"1.0\"?><Served_Ad>OrbelAds</Served_Ad>", "OrbelAds"},
        {"<Served_Ad/>", ""},
        {"<served_ad>AdMob</served_ad>", std::nullopt},
        {"<Other><Served_Ad>AdMob</Served_Ad></Other>", std::nullopt},
        {"<Served_Ad>AdMob", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(manager::parseServedProvider(c.xml), c.provider) << c.xml;
    }
}

}  // namespace
