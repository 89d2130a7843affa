#include <gtest/gtest.h>

#include "ads/storage/TryCastMethod.h"

TEST(TryCast, GivesTheObjectOnlyWhenItHasTheExpectedKind) {
    const std::optional<CacheObject> text = CacheObject(std::string("com.a"));
    const std::optional<CacheObject> served = CacheObject(std::vector<ServedAd>{{"AdMob", 1}});
    const std::optional<CacheObject> nothing;

    std::vector<ServedAd> list{{"stale", 9}};
    EXPECT_TRUE(TryCastMethod::TryCast(served, list));
    EXPECT_EQ(list, (std::vector<ServedAd>{{"AdMob", 1}}));

    EXPECT_FALSE(TryCastMethod::TryCast(text, list));  // a stored text where a list is expected
    EXPECT_TRUE(list.empty());
    list = {{"stale", 9}};
    EXPECT_FALSE(TryCastMethod::TryCast(nothing, list));
    EXPECT_TRUE(list.empty());

    std::vector<OrbelLocalAd> ads{OrbelLocalAd()};
    EXPECT_FALSE(TryCastMethod::TryCast(served, ads));  // another list kind
    EXPECT_TRUE(ads.empty());

    std::string csv = "old";
    EXPECT_TRUE(TryCastMethod::TryCast(text, csv));
    EXPECT_EQ(csv, "com.a");
}

TEST(TryCast, MovingFormTakesTheObject) {
    std::vector<OrbelLocalAd> ads;
    EXPECT_TRUE(TryCastMethod::TryCast(std::optional<CacheObject>(std::vector<OrbelLocalAd>(2)), ads));
    EXPECT_EQ(ads.size(), 2u);
}
