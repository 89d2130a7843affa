// Files as other writers lay them out: the reader must take every legal variation of the
// layout, not only the one our writer produces.
#include <gtest/gtest.h>

#include "ads/storage/CacheCodec.h"
#include "tests/ads/storage/NrbfBytes.h"

using namespace orbel;

using nrbftest::Stream;

namespace {

const std::string kFull = "Other.Lib, Version=1.2.3.4, Culture=neutral, PublicKeyToken=null";

struct Layout {
    const char* name;
    nrbftest::Bytes bytes;
    std::vector<ServedAd> expected;
};

// The list of ServedAd as many writers begin it: library 2, list 1, items array 3.
Stream listStart(std::int32_t capacity, std::int32_t size, const std::string& library = kFull) {
    Stream s;
    s.header().library(2, library).listRecord(1, "ServedAd", kFull, 2, 3, size).classArray(3, capacity, "ServedAd", 2);
    return s;
}

std::vector<Layout> layouts() {
    std::vector<Layout> cases;
    {  // a simple library name, nulls written one by one, bytes after the end record
        Stream s = listStart(4, 2, "Other.Lib");
        s.ref(4).ref(5).null().null();
        s.servedAdClass(4, 2).string(6, "AdMob").i32(1);
        s.classWithId(5, 4).string(7, "OrbelAds").i32(2).end();
        s.raw({0x00, 0x00, 0xDE, 0xAD});
        cases.push_back({"simple library, single nulls, trailing bytes", s.bytes, {{"AdMob", 1}, {"OrbelAds", 2}}});
    }
    {  // one string object shared by reference; members in another order
        Stream s = listStart(3, 3);
        s.ref(4).ref(5).ref(8);
        s.servedAdClass(4, 2, true).i32(9).string(6, "AdMob");
        s.classWithId(5, 4).i32(8).ref(6);
        s.classWithId(8, 4).i32(7).ref(6).end();
        cases.push_back({"shared string, members reordered", s.bytes, {{"AdMob", 9}, {"AdMob", 8}, {"AdMob", 7}}});
    }
    {  // capacity far above size with a long null run; ids with gaps; elements written before
       // the array that points at them; a null member
        Stream s;
        s.header(10).library(20, kFull).servedAdClass(30, 20).null().i32(4);
        s.listRecord(10, "ServedAd", kFull, 20, 40, 1).classArray(40, 300, "ServedAd", 20);
        s.ref(30).u8(0x0E).i32(299).end();
        cases.push_back({"forward layout, long null run, null member", s.bytes, {{std::nullopt, 4}}});
    }
    {  // an empty list: zero-length items array, no item records
        Stream s = listStart(0, 0);
        s.end();
        cases.push_back({"empty list", s.bytes, {}});
    }
    {  // a library record placed right before the record that first needs it, inside the array
        Stream s;
        s.header().library(2, kFull).listRecord(1, "ServedAd", kFull, 2, 3, 1).classArray(3, 1, "ServedAd", 2);
        s.library(9, "Third.Lib").u8(0x05).i32(4).lps("ServedAd").i32(2).lps("adType").lps("Priority");
        s.u8(0x01).u8(0x00).u8(0x08).i32(9).string(5, "x").i32(1).end();
        cases.push_back({"nested library and inline element", s.bytes, {{"x", 1}}});
    }
    return cases;
}

}  // namespace

TEST(OtherWriters, ReaderAcceptsLegalVariations) {
    for (const Layout& layout : layouts()) {
        SCOPED_TRACE(layout.name);
        try {
            EXPECT_EQ(std::get<std::vector<ServedAd>>(nrbf::decodeCache(layout.bytes)), layout.expected);
        } catch (const std::exception& error) {
            ADD_FAILURE() << error.what();
        }
    }
}

TEST(OtherWriters, FixtureOfTheFormatReferenceReads) {
    const CacheObject list = nrbf::decodeCache(nrbftest::readHexFixture("served-two-capacity4.hex"));
    EXPECT_EQ(std::get<std::vector<ServedAd>>(list), (std::vector<ServedAd>{{"banner", 1}, {"interstitial", 2}}));
    EXPECT_EQ(std::get<std::string>(nrbf::decodeCache(nrbftest::readHexFixture("root-text.hex"))), "com.a,com.b");
}

TEST(OtherWriters, SharedByteArrayAndNonZeroBooleans) {
    Stream s;
    s.header().library(2, kFull).u8(0x04).i32(1).lps("System.Collections.Generic.List`1[[OrbelApps, " + kFull + "]]");
    s.i32(3).lps("_items").lps("_size").lps("_version").u8(0x04).u8(0x00).u8(0x00);
    s.lps("OrbelApps[]").i32(2).u8(0x08).u8(0x08).ref(3).i32(2).i32(0);
    s.classArray(3, 2, "OrbelApps", 2).ref(4).ref(5);
    s.u8(0x05).i32(4).lps("OrbelApps").i32(5).lps("adId").lps("appId").lps("iconVersion").lps("appIcon");
    s.lps("isInstalled").u8(0x01).u8(0x01).u8(0x00).u8(0x07).u8(0x00).u8(0x08).u8(0x02).u8(0x01).i32(2);
    s.string(6, "a1").string(7, "com.one").i32(3).ref(9).u8(0x02);
    s.classWithId(5, 4).string(8, "a2").null().i32(4).ref(9).u8(0x00);
    s.bytesArray(9, {1, 2, 3}).end();
    const auto apps = std::get<std::vector<OrbelApps>>(nrbf::decodeCache(s.bytes));
    ASSERT_EQ(apps.size(), 2u);
    EXPECT_EQ(apps[0].appIcon, (nrbftest::Bytes{1, 2, 3}));
    EXPECT_EQ(apps[1].appIcon, (nrbftest::Bytes{1, 2, 3}));
    EXPECT_TRUE(apps[0].isInstalled);
    EXPECT_FALSE(apps[1].isInstalled);
    EXPECT_EQ(apps[1].appId, std::nullopt);
}

// Files written by Mono's BinaryFormatter (tests/interop/Interop.cs), kept as fixtures so that
// the reader is checked against a real formatter's output even where Mono is not installed.
TEST(OtherWriters, FilesOfARealFormatter) {
    const auto served = std::get<std::vector<ServedAd>>(nrbf::decodeCache(nrbftest::readFixture("mono-served.dat")));
    EXPECT_EQ(served, (std::vector<ServedAd>{{"OrbelAds", 3}, {"AdMob", 1}, {std::nullopt, 0}}));
    EXPECT_EQ(nrbf::encodeCache(served), nrbftest::readFixture("mono-served.dat"));

    const auto apps = std::get<std::vector<OrbelApps>>(nrbf::decodeCache(nrbftest::readFixture("mono-apps.dat")));
    ASSERT_EQ(apps.size(), 2u);  // a list made with capacity 10
    EXPECT_EQ(apps[0].appIcon->size(), 300u);
    EXPECT_EQ(apps[1].appIcon, std::nullopt);
    EXPECT_TRUE(apps[1].isInstalled);

    const auto ads =
        std::get<std::vector<OrbelLocalAd>>(nrbf::decodeCache(nrbftest::readFixture("mono-local-ads.dat")));
    ASSERT_EQ(ads.size(), 2u);
    EXPECT_EQ(ads[0].Banner_Delay, 0.1f);
    EXPECT_EQ(ads[0].Ad_Animated, nrbftest::Bytes{});
    EXPECT_EQ(ads[0].WiFiAd, "");
    EXPECT_EQ(ads[1].Ad_Id, "b\xC3\xA9\xE2\x82\xAC");
    EXPECT_EQ(ads[1].Ad_Link, std::nullopt);
    EXPECT_EQ(ads[1].Ad_Banner, ads[1].Ad_Animated);  // one array in two members
    EXPECT_EQ(ads[1].Ad_Banner->size(), 64u);
}
