// Our writer against the format reference, and round trips of the four root kinds.
#include <gtest/gtest.h>

#include <memory>

#include "ads/storage/CacheCodec.h"
#include "ads/storage/nrbf/CacheSchema.h"
#include "ads/storage/nrbf/NrbfError.h"
#include "ads/storage/nrbf/NrbfWriter.h"
#include "tests/ads/storage/NrbfBytes.h"

using namespace orbel;

using nrbftest::Bytes;

namespace {

// The id also ends the URL, so ads with different ids differ in two fields. The images are
// parameters because null, empty and filled are three values that must stay distinct. The last
// text is empty, not null, for the same reason.
OrbelLocalAd sampleAd(const std::string& id, NullableBytes banner, NullableBytes animated) {
    return OrbelLocalAd(id, "https://store.example/app?id=" + id, 3, 7, 320, 50, 0.1f, std::move(banner),
                        std::move(animated), "");
}

}  // namespace

TEST(CacheCodec, WritesTheListLayoutByteForByte) {
    // Two entries are written with four item slots, so the expected bytes include the unused slots
    // as well.
    const CacheObject list = std::vector<ServedAd>{{"banner", 1}, {"interstitial", 2}};
    EXPECT_EQ(nrbf::encodeCache(list), nrbftest::readHexFixture("served-two-capacity4.hex"));
}

TEST(CacheCodec, WritesARootTextByteForByte) {
    EXPECT_EQ(nrbf::encodeCache(std::string("com.a,com.b")), nrbftest::readHexFixture("root-text.hex"));
}

TEST(CacheCodec, ListCapacityGrowsAsAListGrownByAddingDoes) {
    // The capacity starts at 4 and doubles: 4 entries still fit, 5 need 8, 9 need 16, and 100 pass
    // through 8, 16, 32 and 64 to reach 128. An empty list has no slots at all.
    const std::pair<std::size_t, std::size_t> cases[] = {{0, 0}, {1, 4}, {4, 4}, {5, 8}, {9, 16}, {100, 128}};
    for (auto [count, capacity] : cases) EXPECT_EQ(nrbf::NrbfWriter::listCapacity(count), capacity) << count;
}

TEST(CacheCodec, RoundTripsEveryRootKind) {
    // The PNG signature holds a line break, and a zero and 0xFF follow it, so treating the image
    // as text would damage it visibly.
    const Bytes png{0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0x00, 0xFF};
    OrbelApps installed("a2", "com.orbel.two", 5, Bytes{});
    installed.isInstalled = true;
    // The lists mix null, empty and filled values and include negative numbers and the Int32
    // maximum. The five ServedAd entries pass the first capacity of 4, so eight slots are written,
    // three of them unused.
    const CacheObject cases[] = {
        std::string(""),
        std::string("com.orbel.one,com.orbel.two"),
        std::string("Spiel \xC3\xBC\xE2\x82\xAC \xF0\x9F\x8E\xAE"),  // ü € and a four-byte character
        std::vector<ServedAd>{},
        std::vector<ServedAd>{{"OrbelAds", 3}},
        std::vector<ServedAd>{{"AdMob", 1}, {std::nullopt, -5}, {"AppLovin", 2147483647}, {"x", 0}, {"y", 1}},
        std::vector<OrbelApps>{OrbelApps("a1", "com.orbel.one", 1, png), installed,
                               OrbelApps(std::nullopt, "", 0, std::nullopt)},
        std::vector<OrbelLocalAd>{sampleAd("b1", png, Bytes{}), sampleAd("b\xC3\xA9", std::nullopt, png),
                                  OrbelLocalAd("b3", std::nullopt, -1, 0, 0, 0, -2.5e-7f, Bytes{}, std::nullopt,
                                               "http://wifi/")},
    };
    for (const CacheObject& original : cases) {
        SCOPED_TRACE(nrbf::CacheBinder::describe(original));
        const Bytes bytes = nrbf::encodeCache(original);
        EXPECT_EQ(nrbf::decodeCache(bytes), original);
        // Encoding the decoded object again must give the same bytes. This also catches a loss
        // that the comparison above would not see, such as a field left out of operator==.
        EXPECT_EQ(nrbf::encodeCache(nrbf::decodeCache(bytes)), bytes);
    }
}

TEST(CacheCodec, ACatalogueOfSharedRecordsEncodesAsTheListOfThem) {
    const Bytes png{0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0x00, 0xFF};
    // Sizes 0, 1 and 5 cover capacities 0, 4 and 8, so the overload for shared records has to
    // follow the same growth rule as the plain list.
    const std::vector<OrbelLocalAd> lists[] = {
        {},
        {sampleAd("b1", png, Bytes{})},
        {sampleAd("b1", png, Bytes{}), sampleAd("b2", std::nullopt, png), sampleAd("b3", png, png),
         sampleAd("b4", Bytes{}, std::nullopt), sampleAd("b5", png, std::nullopt)},
    };
    for (const std::vector<OrbelLocalAd>& list : lists) {
        std::vector<std::shared_ptr<const OrbelLocalAd>> shared;
        for (const OrbelLocalAd& ad : list) shared.push_back(std::make_shared<const OrbelLocalAd>(ad));
        EXPECT_EQ(nrbf::NrbfWriter::encode(shared), nrbf::encodeCache(list)) << list.size();
    }
}

TEST(CacheCodec, KeepsFloatBitsExactly) {
    // 0.1 and 1/3 have no exact binary form; the last two are the largest finite float and the
    // smallest subnormal one. Going through a short decimal text or flushing tiny values to zero
    // would change the bits.
    for (float delay : {0.1f, 1.0f / 3.0f, -0.0f, 3.4028235e38f, 1.4e-45f}) {
        const CacheObject list = std::vector<OrbelLocalAd>{sampleAd("f", Bytes{}, Bytes{})};
        auto ads = std::get<std::vector<OrbelLocalAd>>(list);
        ads[0].Banner_Delay = delay;
        const auto back = std::get<std::vector<OrbelLocalAd>>(nrbf::decodeCache(nrbf::encodeCache(ads)));
        // Bits are compared because -0.0f == 0.0f is true, so a lost sign would pass an ordinary
        // comparison.
        EXPECT_EQ(std::bit_cast<std::uint32_t>(back[0].Banner_Delay), std::bit_cast<std::uint32_t>(delay));
    }
}

TEST(CacheCodec, WritesMalformedTextAsReplacementCharacters) {
    // The literal is split after \xFF because a hex escape takes all hex digits that follow, and b
    // is one. 0xFF cannot occur in UTF-8, and 0xC3 starts a two-byte character that the text ends
    // before; each becomes EF BF BD, which is U+FFFD.
    const CacheObject back = nrbf::decodeCache(nrbf::encodeCache(std::string("a\xFF" "b\xC3")));
    EXPECT_EQ(std::get<std::string>(back), "a\xEF\xBF\xBD" "b\xEF\xBF\xBD");
}

// The writer and the reader share one set of caps: what the writer takes, the reader reads;
// one more is refused by both.
TEST(CacheCodec, WriterAndReaderAgreeOnTheCaps) {
    const std::vector<ServedAd> longest(nrbf::kMaxListLength, ServedAd(std::nullopt, 1));
    EXPECT_EQ(nrbf::decodeCache(nrbf::encodeCache(longest)), CacheObject(longest));
    const std::vector<OrbelApps> largest{OrbelApps("a", "b", 1, Bytes(nrbf::kMaxByteArrayBytes, 7))};
    EXPECT_EQ(nrbf::decodeCache(nrbf::encodeCache(largest)), CacheObject(largest));

    EXPECT_THROW(nrbf::encodeCache(std::vector<ServedAd>(nrbf::kMaxListLength + 1, ServedAd("a", 1))),
                 nrbf::NrbfError);
    EXPECT_THROW(nrbf::encodeCache(std::vector<OrbelApps>{OrbelApps("a", "b", 1, Bytes(nrbf::kMaxByteArrayBytes + 1))}),
                 nrbf::NrbfError);
    EXPECT_THROW(nrbf::encodeCache(std::string(nrbf::kMaxTextBytes + 1, 'x')), nrbf::NrbfError);

    // The writer refuses such a list, so the stream for the reader has to be built by hand.
    const auto over = static_cast<std::int32_t>(nrbf::kMaxListLength + 1);
    nrbftest::Stream s;  // a list one entry above the cap, all its slots null
    s.header().library(2, "L").listRecord(1, "ServedAd", "L", 2, 3, over).classArray(3, over, "ServedAd", 2);
    // One record stands for all 32769 null slots, so the stream stays small while its list is too
    // long.
    s.u8(0x0E).i32(over).end();
    try {
        nrbf::decodeCache(s.bytes);
        ADD_FAILURE() << "decoded";
    } catch (const nrbf::ForeignGraphError& error) {
        // Null entries alone would make the graph foreign, so landing here would mean that the
        // entries were judged before the length.
        ADD_FAILURE() << "a list above the cap is no foreign graph: " << error.what();
    } catch (const nrbf::NrbfError& error) {
        // 32769 is kMaxListLength + 1 written out, so this text has to change together with the
        // cap.
        EXPECT_NE(std::string(error.what()).find("32769 entries exceed the cache's cap"), std::string::npos)
            << error.what();
    }
}
