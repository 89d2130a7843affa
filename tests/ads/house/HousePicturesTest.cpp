// Pictures decoded ahead on the worker: what a view takes, and when it decodes its own.
#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "ads/house/HousePictures.h"
#include "engine/ui/Texture.h"
#include "platform/Log.h"
#include "tests/ads/house/HouseViewFixture.h"

using namespace orbel;

using viewtest::pngBytes;
using viewtest::record;

// Both tests hand records to prepare and then ask take for the textures, as a view about to be
// built does. What was decoded ahead has to match what the record's own GetTexture methods give,
// in name and in pixels. For a record that was not handed over or cannot be decoded, take comes
// back empty, which tells the view to decode for itself.
TEST(HousePictures, ATakenRecordHasTheTexturesItsViewWouldDecode) {
    HousePictures pictures;
    std::shared_ptr<OrbelLocalAd> ad = record(400, 600, 3, pngBytes(700, 100), pngBytes(1200, 1200));
    EXPECT_FALSE(pictures.take(ad)) << "never handed over";
    pictures.prepare(ad);
    // Nothing waits between prepare and take, so take has to give the result even when asked at
    // once.
    const std::optional<HouseAdTextures> taken = pictures.take(ad);
    ASSERT_TRUE(taken);
    const std::shared_ptr<ui::Texture> banner = ad->GetTextureBanner();
    const std::shared_ptr<ui::Texture> sheet = ad->GetTextureAnimated();
    EXPECT_EQ(taken->banner->name(), banner->name());
    EXPECT_EQ(taken->banner->image().rgba, banner->image().rgba);
    EXPECT_EQ(taken->animated->name(), sheet->name());
    EXPECT_EQ(taken->animated->image().rgba, sheet->image().rgba);
    EXPECT_FALSE(pictures.take(ad)) << "taken once";
}

TEST(HousePictures, OtherOrUndecodableRecordsAreLeftToTheViewWithoutALogLine) {
    platform::LogCapture log;
    HousePictures pictures;
    std::shared_ptr<OrbelLocalAd> handed = record(400, 600, 3, pngBytes(700, 100), pngBytes(1200, 1200));
    // Three bytes that form no picture, and no sheet at all.
    std::shared_ptr<OrbelLocalAd> broken = record(400, 600, 3, std::vector<std::uint8_t>{1, 2, 3}, std::nullopt);
    pictures.prepare(handed);
    pictures.prepare(broken);
    // A catalogue refresh makes a new record of the entry; the one handed over stays as it was.
    auto refreshed = std::make_shared<OrbelLocalAd>(*handed);
    refreshed->Ad_Banner = pngBytes(700, 100, 10);
    EXPECT_FALSE(pictures.take(refreshed));
    EXPECT_FALSE(pictures.take(broken));
    // Asked for last: the two empty answers above must not drop the textures held for handed.
    EXPECT_TRUE(pictures.take(handed));
    EXPECT_TRUE(log.lines().empty()) << "the view logs when it decodes them itself";
}
