/*
 * Builds one instance of each of three ad records and compares the members with the constructor
 * arguments. Neighbouring arguments of one type get different values, so two members filled in
 * swapped order would show up here.
 */
#include <gtest/gtest.h>

#include "ads/vocabulary/OrbelApps.h"
#include "ads/vocabulary/OrbelLocalAd.h"
#include "ads/vocabulary/ServedAd.h"

using namespace orbel;

TEST(Records, ConstructorsSetTheMembersInOrder) {
    const ServedAd served("AdMob", 3);
    EXPECT_EQ(served.adType, "AdMob");
    EXPECT_EQ(served.Priority, 3);

    const OrbelApps app("ad-7", "com.orbel.game", 2, std::vector<std::uint8_t>{1, 2});
    EXPECT_EQ(app.adId, "ad-7");
    EXPECT_EQ(app.appId, "com.orbel.game");
    EXPECT_EQ(app.iconVersion, 2);
    EXPECT_EQ(app.appIcon, (std::vector<std::uint8_t>{1, 2}));
    // Not a constructor argument: a new record starts as not installed.
    EXPECT_FALSE(app.isInstalled);

    const OrbelLocalAd ad("b1", "https://x/", 4, 5, 320, 50, 0.25f, std::vector<std::uint8_t>{9},
                          std::vector<std::uint8_t>{}, "");
    EXPECT_EQ(ad.Ad_Id, "b1");
    EXPECT_EQ(ad.Ad_Link, "https://x/");
    EXPECT_EQ(ad.Ad_Version, 4);
    EXPECT_EQ(ad.Ad_Priority, 5);
    EXPECT_EQ(ad.Ad_Width, 320);
    EXPECT_EQ(ad.Ad_Height, 50);
    EXPECT_FLOAT_EQ(ad.Banner_Delay, 0.25f);
    EXPECT_EQ(ad.Ad_Banner, (std::vector<std::uint8_t>{9}));
    // The empty vector must arrive as a present but empty optional; the assertion stops the test
    // before the dereference below if it does not.
    ASSERT_TRUE(ad.Ad_Animated.has_value());
    EXPECT_TRUE(ad.Ad_Animated->empty());
    EXPECT_EQ(ad.WiFiAd, "");
}
