/*
 * Pins the numbers and names of the ad enums, and the fixed asset, folder and file names, against
 * literals written out here. Tables of value, number and name go through expectMembers, which
 * checks each row from the value outwards and from the name back. The other tests cover what such
 * a table cannot: text that no member has, numbers that no member has, and source names that must
 * equal the provider names. A new enum member is checked only once it has a row in its table.
 */
#include <gtest/gtest.h>

#include "ads/vocabulary/AdSetting.h"
#include "ads/vocabulary/DatabaseIds.h"
#include "ads/vocabulary/LocalFiles.h"
#include "ads/vocabulary/ProviderNames.h"

using namespace orbel;

using namespace OrbelDatabaseIds;

namespace {

template <class Enum>
struct Member {
    Enum value;
    int number;
    const char* name;
};

// The values travel to the ad server and the names are used as text, so both are checked
// member by member, in both directions.
template <class Enum>
void expectMembers(std::initializer_list<Member<Enum>> members) {
    for (const auto& member : members) {
        SCOPED_TRACE(member.name);
        EXPECT_EQ(static_cast<int>(member.value), member.number);
        // valueText gives the number as text, "1" for Device::Google, where memberName gives
        // "Google".
        EXPECT_EQ(valueText(member.value), std::to_string(member.number));
        EXPECT_EQ(memberName(member.value), member.name);
        // The result is an optional, and an empty one never equals a value, so a name that is not
        // recognised fails the check without being dereferenced.
        EXPECT_EQ(parseMember<Enum>(member.name), member.value);
    }
}

}  // namespace

TEST(DatabaseIds, MembersHaveTheirValuesAndNames) {
    // The enum is named in the call because it cannot be deduced from nested braces.
    expectMembers<Device>({{Device::Google, 1, "Google"},
                           {Device::Apple, 2, "Apple"},
                           {Device::Amazon, 3, "Amazon"},
                           {Device::Development, 4, "Development"}});
    expectMembers<AdAction>({{AdAction::Shown, 1, "Shown"},
                             {AdAction::Hidden, 2, "Hidden"},
                             {AdAction::Closed, 3, "Closed"},
                             {AdAction::Clicked, 4, "Clicked"},
                             {AdAction::FailedToLoad, 5, "FailedToLoad"},
                             {AdAction::Loaded, 6, "Loaded"},
                             {AdAction::RewardGiven, 7, "RewardGiven"},
                             {AdAction::RewardFailedToShow, 8, "RewardFailedToShow"},
                             {AdAction::LeavingApp, 9, "LeavingApp"},
                             {AdAction::Paid, 10, "Paid"},
                             {AdAction::Impression, 11, "Impression"},
                             {AdAction::Opened, 12, "Opened"}});
    // Zero is a real source here and -1 stands for none, so a zero-initialised AdSource means
    // OrbelAds. Device and AdAction start at 1 instead.
    expectMembers<AdSource>({{AdSource::none, -1, "none"},
                             {AdSource::OrbelAds, 0, "OrbelAds"},
                             {AdSource::AdMob, 1, "AdMob"},
                             {AdSource::AppLovin, 2, "AppLovin"}});
    expectMembers<AdType>({{AdType::Banner, 0, "Banner"},
                           {AdType::Interstitial, 1, "Interstitial"},
                           {AdType::Reward, 2, "Reward"}});
}

TEST(DatabaseIds, SourceNamesAreTheProviderNames) {
    EXPECT_EQ(memberName(AdSource::OrbelAds), ProviderNames::OrbelAds);
    EXPECT_EQ(memberName(AdSource::AdMob), ProviderNames::AdMob);
    EXPECT_EQ(memberName(AdSource::AppLovin), ProviderNames::AppLovin);
}

TEST(DatabaseIds, NamesAreExactAndUndefinedValuesShowTheirNumber) {
    // Each text misses a real name only by case or by a space, or is empty, so parsing must
    // neither trim nor fold case.
    for (const char* text : {"google", "ADMOB", "", " Google", "OrbelAds "}) {
        EXPECT_FALSE(parseMember<Device>(text).has_value()) << text;
        EXPECT_FALSE(parseMember<AdSource>(text).has_value()) << text;
    }
    // Both numbers lie outside their enum, and the number itself takes the place of a name.
    EXPECT_EQ(memberName(static_cast<AdSource>(7)), "7");
    EXPECT_EQ(memberName(static_cast<Device>(-3)), "-3");
}

TEST(DatabaseIds, AssetAndCacheNames) {
    // The base asset has no suffix; the other two add a dot and the name of the setting.
    EXPECT_EQ(AdSetting::assetName(AdSetting::OrbelAds), "OrbelAdSettings");
    EXPECT_EQ(AdSetting::assetName(AdSetting::AdMob), "OrbelAdSettings.AdMob");
    EXPECT_EQ(AdSetting::assetName(AdSetting::AppLovin), "OrbelAdSettings.AppLovin");
    EXPECT_EQ(OrbelLocalFiles::LocalFolders::localFolder, "OrbelAds");
    EXPECT_EQ(OrbelLocalFiles::LocalFiles::localIntersitialAd, "interstitialAdType.dat");
    EXPECT_EQ(OrbelLocalFiles::LocalFiles::localInterstitialData, "localInterstitialAds.dat");
}
