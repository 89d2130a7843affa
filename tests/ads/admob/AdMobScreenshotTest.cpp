// Headless pictures of the test ads, drawn over the scene by the engine's render: the banner
// strip at the bottom, then the full-screen interstitial and reward video. The PNGs are kept
// beside the test binary.
#include "tests/ads/admob/AdMobFixture.h"

#include "platform/files/Files.h"
#include "platform/video/Image.h"
#include "platform/video/Renderer.h"

using namespace orbel;

using namespace admobtest;

namespace {

// Checks the drawn ads by their pixels. shoot() renders the rig into a 540 by 960 picture, saves
// it as a PNG and decodes that file again, so the checks look at the very file that is kept. The
// one test goes through the ads in order on a single rig, and takes sample points from
// TestAdLayout for the same screen size.
struct Rgb {
    int r, g, b;
};

// Four bytes a pixel, rows one after another: at width 540, the pixel (10, 10) starts at (10 times
// 540 + 10) times 4 = 21640. The caller must keep x and y inside the image.
Rgb pixel(const platform::Image& image, int x, int y) {
    const std::size_t at = (static_cast<std::size_t>(y) * image.width + x) * 4;
    return {image.rgba[at], image.rgba[at + 1], image.rgba[at + 2]};
}

void expectNear(Rgb got, Rgb want) {
    EXPECT_NEAR(got.r, want.r, 6);
    EXPECT_NEAR(got.g, want.g, 6);
    EXPECT_NEAR(got.b, want.b, 6);
}

platform::Image shoot(AdMobRig& rig, const std::string& name) {
    auto renderer = platform::makeSoftwareRenderer(540, 960);
    rig.engine.render(*renderer);
    const std::string path = std::string(SKX_TEST_OUTPUT_DIR) + "/" + name;
    EXPECT_TRUE(renderer->screenshot(path));
    std::string error;
    const std::optional<std::string> bytes = platform::readTextFile(path, std::size_t{1} << 30, error);
    EXPECT_TRUE(bytes) << error;
    std::optional<platform::Image> image =
        platform::decodeImage(std::span(reinterpret_cast<const std::uint8_t*>(bytes->data()), bytes->size()), name);
    EXPECT_TRUE(image);
    return image ? *image : platform::Image{};
}

TEST(AdMobScreenshotTest, BannerThenInterstitialThenRewardVideo) {
    AdMobRig rig(json{{"banner", {{"latency", 0}}},
                      {"interstitial", {{"latency", 0}, {"user", "stay"}}},
                      {"rewarded", {{"latency", 0}, {"user", "stay"}, {"duration", 5}}}});
    rig.started();
    const auto layout = platform::adsdk::TestAdLayout::of(540, 960, platform::adsdk::AdSize::Banner());

    rig.module->ShowBannerAd();
    rig.frames(2);
    platform::Image banner = shoot(rig, "admob-banner.png");
    ASSERT_EQ(banner.width, 540);
    expectNear(pixel(banner, static_cast<int>(layout.banner.x + 15), static_cast<int>(layout.banner.y + 60)),
               {245, 245, 230});
    expectNear(pixel(banner, 10, 10), {0, 0, 0});  // no camera: the scene is cleared black

    rig.module->ShowInterstitialAd();
    rig.seconds(1);
    platform::Image interstitial = shoot(rig, "admob-interstitial.png");
    ASSERT_EQ(interstitial.width, 540);
    expectNear(
        pixel(interstitial, static_cast<int>(layout.closeButton.x + 2), static_cast<int>(layout.closeButton.y + 2)),
        {217, 51, 51});
    // The ad's dark background is 12, 15 and 22 away from the black of an empty scene, more than
    // the tolerance of 6, so a missing ad fails here.
    expectNear(pixel(interstitial, 10, 300), {12, 15, 22});

    // The script's user stays, so the interstitial has to be hidden before the reward video can
    // take the screen.
    rig.module->HideInterstitial();
    rig.module->ShowRewardVideo();
    rig.seconds(3);
    platform::Image reward = shoot(rig, "admob-reward.png");
    ASSERT_EQ(reward.width, 540);
    expectNear(pixel(reward, static_cast<int>(layout.closeButton.x + 2), static_cast<int>(layout.closeButton.y + 2)),
               {217, 51, 51});
}

}  // namespace
