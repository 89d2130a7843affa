#include <gtest/gtest.h>

#include "ads/storage/TryCastMethod.h"

using namespace orbel;

TEST(TryCast, GivesTheObjectOnlyWhenItHasTheExpectedKind) {
    const std::optional<CacheObject> text = CacheObject(std::string("com.a"));
    const std::optional<CacheObject> served = CacheObject(std::vector<ServedAd>{{"AdMob", 1}});
    const std::optional<CacheObject> emptyList = CacheObject(std::vector<ServedAd>{});
    const std::optional<CacheObject> nothing;

    std::optional<std::vector<ServedAd>> list = std::vector<ServedAd>{{"stale", 9}};
    EXPECT_TRUE(TryCastMethod::TryCast(served, list));
    EXPECT_EQ(list, (std::vector<ServedAd>{{"AdMob", 1}}));

    // A mismatch leaves nothing, never an empty list that reads as "an empty cached list".
    EXPECT_FALSE(TryCastMethod::TryCast(text, list));  // a stored text where a list is expected
    EXPECT_EQ(list, std::nullopt);
    list = std::vector<ServedAd>{{"stale", 9}};
    EXPECT_FALSE(TryCastMethod::TryCast(nothing, list));
    EXPECT_EQ(list, std::nullopt);
    std::optional<std::vector<OrbelLocalAd>> ads = std::vector<OrbelLocalAd>{OrbelLocalAd()};
    EXPECT_FALSE(TryCastMethod::TryCast(served, ads));  // another list kind
    EXPECT_EQ(ads, std::nullopt);

    EXPECT_TRUE(TryCastMethod::TryCast(emptyList, list));  // a cached empty list stays one
    EXPECT_EQ(list, std::vector<ServedAd>{});

    std::optional<std::string> csv = "old";
    EXPECT_TRUE(TryCastMethod::TryCast(text, csv));
    EXPECT_EQ(csv, "com.a");
}

TEST(TryCast, MovingFormTakesTheObject) {
    std::optional<std::vector<OrbelLocalAd>> ads;
    EXPECT_TRUE(TryCastMethod::TryCast(std::optional<CacheObject>(std::vector<OrbelLocalAd>(2)), ads));
    ASSERT_TRUE(ads.has_value());
    EXPECT_EQ(ads->size(), 2u);
}
