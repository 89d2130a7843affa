// A catalogue merge by version: a new version is a new record in the old one's place, and a
// record held from before (by a view, a chosen ad, a decode or a cache write) stays as it was.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ads/house/HouseCatalogue.h"
#include "engine/Engine.h"

using namespace orbel;

namespace {

using AdType = HouseCatalogue::AdType;
using AdRecord = HouseCatalogue::AdRecord;
using Bytes = std::vector<std::uint8_t>;

// An empty component that serves only as the owner startRoutine needs for the merge coroutine.
struct Host : engine::ComponentOf<Host> {};

// Both pictures hold the same single byte, so a later check can tell a cached picture (1, 2 or 3)
// from a downloaded one (9).
OrbelLocalAd cachedAd(const std::string& id, std::int32_t version, std::uint8_t picture) {
    return OrbelLocalAd(id, "https://store.example/" + id, version, 1, 320, 50, 0.5f, Bytes{picture}, Bytes{picture},
                        "");
}

// The link and priority differ from those of cachedAd even at the same version. An entry that
// stays untouched by a merge therefore shows that the version alone decides.
house::CatalogueEntry listedAd(const std::string& id, std::int32_t version) {
    house::CatalogueEntry entry;
    entry.id = id;
    entry.link = "https://store.example/" + id + "/v" + std::to_string(version);
    entry.version = version;
    entry.priority = 2;
    entry.width = 320;
    entry.height = 50;
    entry.bannerLocation = id + ".png";
    entry.mobileLocation = id + "-sheet.png";
    return entry;
}

// Every download gives the picture 9.
engine::Task<std::pair<NullableBytes, NullableBytes>> fetched(std::string, std::string) {
    co_return std::pair<NullableBytes, NullableBytes>(Bytes{9}, Bytes{9});
}

}  // namespace

TEST(HouseCatalogue, ANewVersionIsANewRecordAndTheOneHeldStaysAsItWas) {
    engine::Engine engine({}, {}, 1);
    Host& host = engine.scene().create("host").add<Host>();
    HouseCatalogue catalogue;
    catalogue.adopt(AdType::Banner, {cachedAd("kept", 1, 1), cachedAd("refreshed", 1, 2), cachedAd("dropped", 1, 3)});
    // Taken before the merge, as a view would hold them, so that the checks below can compare
    // record identity as well as contents.
    const AdRecord kept = catalogue.find(AdType::Banner, "kept");
    const AdRecord before = catalogue.find(AdType::Banner, "refreshed");
    std::vector<std::pair<AdRecord, AdRecord>> replacements;
    catalogue.replaced = [&](const AdRecord& old, const AdRecord& fresh) { replacements.emplace_back(old, fresh); };

    house::CatalogueAnswer answer;
    // "kept" repeats its cached version, "refreshed" raises it from 1 to 2, "new" is unknown so
    // far, and "dropped" is left out, which removes it.
    answer.entries = {listedAd("kept", 1), listedAd("refreshed", 2), listedAd("new", 1)};
    // Stays empty until the merge has ended, which keeps "not finished" apart from "finished
    // without a change".
    std::optional<bool> changed;
    // A coroutine lambda keeps its captures in the closure and not in the coroutine frame, so this
    // named object has to live until the routine ends.
    auto merge = [&]() -> engine::Task<void> {
        changed = co_await catalogue.merge(AdType::Banner, std::move(answer), fetched, 1 << 20);
    };
    engine.startRoutine(host, merge());
    // Bounded, so a merge that never ends fails the assertion below and does not hang the test.
    for (int frame = 0; frame < 5 && !changed; ++frame) engine.frame(1.0 / 60.0, {});
    ASSERT_EQ(changed, std::optional<bool>(true));

    const AdRecord after = catalogue.find(AdType::Banner, "refreshed");
    ASSERT_TRUE(after);
    EXPECT_NE(after, before);
    EXPECT_EQ(after->Ad_Version, 2);
    EXPECT_EQ(after->Ad_Banner, NullableBytes(Bytes{9}));
    EXPECT_EQ(before->Ad_Version, 1) << "a record never changes once made";
    EXPECT_EQ(before->Ad_Banner, NullableBytes(Bytes{2}));
    EXPECT_EQ(catalogue.find(AdType::Banner, "kept"), kept);
    // Only "refreshed" is reported: "kept" has the same record, "new" has no predecessor and
    // "dropped" has no successor.
    ASSERT_EQ(replacements.size(), 1u);
    EXPECT_EQ(replacements[0].first, before);
    EXPECT_EQ(replacements[0].second, after);
    // The list keeps its order: the refreshed entry where it was, the new one last.
    const HouseCatalogue::AdList stored = catalogue.stored(AdType::Banner);
    ASSERT_EQ(stored.size(), 3u);
    EXPECT_EQ(stored[0], kept);
    EXPECT_EQ(stored[1], after);
    EXPECT_EQ(stored[2]->Ad_Id, NullableText("new"));
}
