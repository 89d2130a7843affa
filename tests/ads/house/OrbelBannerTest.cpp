// The house banner view: frame order, the playback cycle on the real-time clock, layout on
// real screens, rotation, hide and show, taps, the Wi-Fi marker and bad records.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "ads/house/OrbelBanner.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Dispatcher.h"
#include "engine/ui/Image.h"
#include "engine/ui/Layer.h"
#include "engine/ui/Scaler.h"
#include "platform/Log.h"
#include "tests/ads/house/HouseViewFixture.h"

using namespace orbel;

using engine::Vec2;
using viewtest::pngBytes;
using viewtest::record;

namespace {

class OrbelBannerTest : public ::testing::Test, public viewtest::ViewFixture {
protected:
    OrbelBanner& view() { return *find("BannerAd").get<OrbelBanner>(); }
    // Which cell "AD" shows this frame (-1: hidden, the still picture shows).
    int shownFrame() {
        engine::Object& ad = find("AD");
        if (!ad.get<ui::Image>()->enabled()) return -1;
        for (int n = 0; n < view().animatedFrames; ++n) {
            Vec2 p = view().GetFrame(n);
            Vec2 q = ad.get<ui::Element>()->anchoredPosition;
            if (p.x == q.x && p.y == q.y) return n;
        }
        return -2;
    }
};

TEST(OrbelBannerFrames, SheetCellsInReadingOrder) {
    struct Case {
        int sheetW, sheetH, adW, adH, frames;
        std::vector<std::pair<int, Vec2>> positions;
    };
    const Case cases[] = {
        {2800, 400, 700, 100, 16, {{0, {2100, -300}}, {5, {1400, -200}}, {15, {0, 0}}}},
        // Not a whole number of cells: the count is columns × sheet height ÷ cell height
        // (4 × 470 div 100), positions use whole rows; the extra pixels are never shown.
        {2950, 470, 700, 100, 18, {{0, {2100, -300}}, {15, {0, 0}}}},
        // A zero cell size gives no frames instead of a division by zero.
        {2800, 400, 0, 100, 0, {{0, {0, -300}}}},
        {2800, 400, 700, 0, 0, {{0, {2100, 0}}}},
        // A sheet smaller than one cell.
        {600, 80, 700, 100, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.sheetW) + "x" + std::to_string(c.sheetH));
        EXPECT_EQ(OrbelBanner::CountFrames(c.sheetW, c.sheetH, c.adW, c.adH), c.frames);
        for (auto [n, expected] : c.positions) {
            Vec2 p = OrbelBanner::FramePosition(n, c.sheetW, c.sheetH, c.adW, c.adH);
            EXPECT_EQ(p.x, expected.x) << "frame " << n;
            EXPECT_EQ(p.y, expected.y) << "frame " << n;
        }
    }
}

TEST(OrbelBannerFrames, LateStepsAreCaughtUpBySkippingFrames) {
    struct Case {
        const char* what;
        float lastTime, overFlow, now;
        int frame;
        int expectedFrame;
        float expectedOverFlow;
    };
    // Delay 1 s throughout.
    const Case cases[] = {
        {"on time", 0, 0, 1.0f, 3, 4, 0},
        {"half a delay late: kept as lateness", 0, 0, 1.5f, 3, 4, 0.5f},
        {"2.5 delays after the last step: one frame skipped, 0.5 kept", 0, 0, 2.5f, 3, 5, 0.5f},
        {"earlier lateness adds up", 10, 0.75f, 11.5f, 0, 2, 0.25f},
        {"4 delays late: three skipped", 0, 0, 4.0f, 0, 4, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OrbelBanner::Playback p;
        p.frame = c.frame;
        p.delay = 1;
        p.LastTime = c.lastTime;
        p.overFlow = c.overFlow;
        OrbelBanner::AnimationStep(p, c.now, c.now);
        EXPECT_EQ(p.frame, c.expectedFrame);
        EXPECT_FLOAT_EQ(p.overFlow, c.expectedOverFlow);
        EXPECT_EQ(p.LastTime, c.now);
    }
    // A tiny positive delay after a long stall skips to the end without overflowing.
    OrbelBanner::Playback p;
    p.delay = 1e-30f;
    OrbelBanner::AnimationStep(p, 100, 100);
    EXPECT_GT(p.frame, 1'000'000);
}

TEST_F(OrbelBannerTest, CycleShowsThePictureThenEveryFrameForAboutOneDelay) {
    screen(1080, 1920, 420);
    // 2 × 2 cells of 700 × 100: four frames.
    auto handle = banner(record(700, 100, 0.5f, pngBytes(700, 100), pngBytes(1400, 200)));
    frames(1);
    ASSERT_EQ(log, (std::vector<std::string>{"loaded ad-1"}));
    EXPECT_EQ(view().animatedFrames, 4);

    // Runs of the same shown frame over 5 s at 60 frames a second.
    std::vector<std::pair<int, int>> runs;
    for (int i = 0; i < 300; ++i) {
        int shown = shownFrame();
        if (runs.empty() || runs.back().first != shown) runs.push_back({shown, 0});
        ++runs.back().second;
        frames(1);
    }
    ASSERT_GE(runs.size(), 8u);
    const int expectedOrder[] = {-1, 0, 1, 2, 3, -1, 0, 1};
    for (std::size_t i = 0; i < 8; ++i) {
        EXPECT_EQ(runs[i].first, expectedOrder[i]) << "run " << i;
        if (i > 0) {
            EXPECT_NEAR(runs[i].second, 30, 2) << "run " << i;  // 0.5 s at 60 frames a second
        }
    }
}

TEST_F(OrbelBannerTest, SlowFramesSkipSheetFramesToKeepTime) {
    screen(1080, 1920, 420);
    // 0.1 s frames against a 0.04 s delay: every step is 2.5 delays late.
    auto handle = banner(record(700, 100, 0.04f, pngBytes(700, 100), pngBytes(2800, 400)));
    frames(1, 0.1);
    std::vector<int> shown;  // the first cycle's frames
    for (int i = 0; i < 12; ++i) {
        const int n = shownFrame();
        if (n >= 0 && !shown.empty() && n < shown.back()) break;
        if (n >= 0 && (shown.empty() || shown.back() != n)) shown.push_back(n);
        frames(1, 0.1);
    }
    // The first step comes two frames (5 delays) after the still picture began; then every
    // step is 2.5 delays late. Late steps are caught up by skipping frames.
    ASSERT_GE(shown.size(), 4u);
    EXPECT_EQ(shown[0], 0);
    EXPECT_GE(shown[1], 4);
    EXPECT_LE(shown[1], 5);
    for (std::size_t i = 2; i < shown.size(); ++i) {
        EXPECT_GE(shown[i] - shown[i - 1], 2) << "step " << i;
        EXPECT_LE(shown[i] - shown[i - 1], 3) << "step " << i;
    }
}

TEST_F(OrbelBannerTest, LayoutOnPhoneScreens) {
    struct Case {
        int w, h;
        float dpi;
        float scale;     // pixels per unit
        int screenMax;   // half the strip's width in units
    };
    const Case cases[] = {
        // 420 dpi would make the banner 1.5 × 1080 wide: the shorter side limits it.
        {1080, 1920, 420, 1080.0f / 700, 2212},
        {1920, 1080, 420, 1080.0f / 700, 2212},
        // 160 dpi: half an inch tall, 80 pixels.
        {1080, 1920, 160, 0.8f, 2212},
        {720, 1280, 96, 0.48f, 2212},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h) + "@" + std::to_string(c.dpi));
        viewtest::ViewFixture f;
        f.screen(c.w, c.h, c.dpi);
        auto handle = f.banner(record(700, 100, 1, pngBytes(700, 100), pngBytes(2800, 400)));
        f.frames(1);
        OrbelBanner& v = *f.find("BannerAd").get<OrbelBanner>();
        EXPECT_FLOAT_EQ(v.scaler()->scaleFactor(), c.scale);
        EXPECT_EQ(v.scaling.screenMax, c.screenMax);
        EXPECT_EQ(v.scaling.screenMin, std::min(c.w, c.h));
        const ui::Rect& window = f.element("Banner").pixelRect();
        EXPECT_NEAR(window.w, 700 * c.scale, 0.01);
        EXPECT_NEAR(window.h, 100 * c.scale, 0.01);
        EXPECT_NEAR(window.x + window.w / 2, c.w / 2.0f, 0.01);  // centred
        EXPECT_NEAR(window.y, 0, 0.01);                          // on the lower edge
        EXPECT_EQ(f.element("StrechBanner").size.x, 2.0f * c.screenMax);
        EXPECT_EQ(f.find("BannerElements").get<ui::Layer>()->sortOrder, 99);
    }
}

TEST_F(OrbelBannerTest, RotationReLaysAtTheNextFrameUntilHiddenAndShown) {
    screen(1080, 1920, 160);
    auto handle = banner(record(700, 100, 1, pngBytes(700, 100), pngBytes(2800, 400)));
    frames(2);
    EXPECT_FLOAT_EQ(view().scaler()->scaleFactor(), 0.8f);

    // A phone that reports 420 dpi in landscape: the factor follows within one frame.
    screen(1920, 1080, 420);
    frames(1);
    EXPECT_EQ(view().scaling.screenWidth, 1920);
    EXPECT_FLOAT_EQ(view().scaler()->scaleFactor(), 1080.0f / 700);
    EXPECT_NEAR(element("Banner").pixelRect().x, (1920 - 1080) / 2.0f, 0.01);

    // After a hide and show only the playback restarts: the layout no longer follows.
    handle->SetActive(false);
    frames(1);
    handle->SetActive(true);
    frames(1);
    screen(1080, 1920, 160);
    frames(2);
    EXPECT_EQ(view().scaling.screenWidth, 1920);
    EXPECT_FLOAT_EQ(view().scaler()->scaleFactor(), 1080.0f / 700);
}

TEST_F(OrbelBannerTest, AZeroScreenKeepsTheLastNumbersUntilTheScreenComesBack) {
    screen(1080, 1920, 420);
    auto handle = banner(record(700, 100, 0.5f, pngBytes(700, 100), pngBytes(2800, 400)));
    frames(2);
    screen(0, 0, 420);
    frames(60);
    EXPECT_EQ(view().scaling.screenMax, 2212);
    EXPECT_FLOAT_EQ(view().scaler()->scaleFactor(), 1080.0f / 700);
    screen(1920, 1080, 420);
    frames(1);
    EXPECT_EQ(view().scaling.screenWidth, 1920);
    EXPECT_NEAR(element("Banner").pixelRect().w, 1080, 0.01);
}

TEST_F(OrbelBannerTest, HideAndShowRestartsOnlyThePlayback) {
    screen(1080, 1920, 420);
    auto handle = banner(record(700, 100, 0.5f, pngBytes(700, 100), pngBytes(2800, 400)));
    frames(45);  // 0.75 s: the animation is playing
    ASSERT_GE(shownFrame(), 0);
    const std::size_t routines = engine.routines().count();
    const std::size_t objects = engine.scene().objects().size();

    handle->SetActive(false);
    frames(3);
    handle->SetActive(true);
    EXPECT_EQ(shownFrame(), -1);  // the still picture first
    frames(1);
    EXPECT_EQ(log, (std::vector<std::string>{"loaded ad-1"}));  // built once
    EXPECT_EQ(engine.scene().objects().size(), objects);
    // Before the hide: the build routine had ended; the size poll and the playback ran.
    // After: the playback alone.
    EXPECT_EQ(engine.routines().count(), routines - 1);
    frames(31);
    EXPECT_EQ(shownFrame(), 0);
}

TEST_F(OrbelBannerTest, ASecondBannerFindsTheExistingDispatcher) {
    screen(1080, 1920, 420);
    auto first = banner(record(700, 100, 1, pngBytes(700, 100), pngBytes(2800, 400)));
    auto second = banner(record(700, 100, 1, pngBytes(700, 100), pngBytes(2800, 400)));
    frames(2);
    int systems = 0;
    for (const engine::Object* o : engine.scene().objects()) systems += o->name() == "EventSystem" ? 1 : 0;
    EXPECT_EQ(systems, 1);

    // A scene whose dispatcher has another name gets none either.
    viewtest::ViewFixture f;
    f.engine.scene().create("Input").add<ui::Dispatcher>();
    auto third = f.banner(record(700, 100, 1, pngBytes(700, 100), pngBytes(2800, 400)));
    f.frames(1);
    EXPECT_EQ(f.engine.scene().find("EventSystem"), nullptr);
}

TEST_F(OrbelBannerTest, TapOnTheBannerRaisesClickedThenOpensTheLink) {
    screen(1080, 1920, 160);  // the window is 560 pixels wide, the strip spans the screen
    auto& game = engine.scene().create("Game").add<viewtest::GameInput>();
    auto handle = banner(record(700, 100, 1, pngBytes(700, 100), pngBytes(2800, 400)));
    frames(1);
    log.clear();

    tap(centre("Banner"));
    EXPECT_EQ(log, (std::vector<std::string>{"clicked ad-1", "link https://example.test/ad-1"}));
    EXPECT_EQ(game.seen, 0);

    // Above the banner, and on the strip beside it: the game's.
    log.clear();
    tap({540, 1000});
    tap({20, 40});
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(game.seen, 4);

    // A hidden banner takes no taps.
    handle->SetActive(false);
    tap(centre("Banner"));
    EXPECT_TRUE(log.empty());
}

TEST_F(OrbelBannerTest, WiFiMarkerOnlyOnWiFiWithAWiFiAddress) {
    struct Case {
        bool wifi;
        NullableText address;
        bool marker;
    };
    const Case cases[] = {
        {true, std::string("https://example.test/wifi"), true},
        {true, std::string(), false},
        {true, std::nullopt, false},
        {false, std::string("https://example.test/wifi"), false},
    };
    for (const Case& c : cases) {
        viewtest::ViewFixture f;
        f.setWifi(c.wifi);
        f.screen(1080, 1920, 420);
        auto handle = f.banner(record(700, 100, 1, pngBytes(700, 100), pngBytes(2800, 400), c.address));
        f.frames(1);
        EXPECT_EQ(f.engine.scene().find("WiFi_AD") != nullptr, c.marker) << c.wifi << " " << c.address.value_or("-");
        EXPECT_EQ(f.find("BannerAd").get<OrbelBanner>()->isWifi, c.marker);
    }
}

TEST(OrbelBannerBadRecords, BuildAndRunWithoutCrashingAndSayWhy) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const std::vector<std::uint8_t> garbage{'n', 'o', 't', ' ', 'p', 'n', 'g'};
    struct Case {
        const char* what;
        int w, h;
        float delay;
        NullableBytes picture, sheet;
        const char* logged;  // lines containing this
        int lines;
        Vec2 window;         // the banner window's size in units
        int frames;
    };
    const Case cases[] = {
        {"no images", 700, 100, 1, std::nullopt, std::nullopt, "is missing", 2, {700, 100}, 0},
        {"empty images", 700, 100, 1, std::vector<std::uint8_t>{}, std::vector<std::uint8_t>{}, "is missing", 2, {700, 100}, 0},
        {"bytes that are no image", 700, 100, 1, garbage, garbage, "cannot be decoded", 2, {700, 100}, 0},
        {"zero width", 0, 100, 1, pngBytes(640, 100), pngBytes(2800, 400), "not positive", 1, {640, 100}, 0},
        {"zero height without a picture", 700, 0, 1, std::nullopt, pngBytes(2800, 400), "not positive", 1, {700, 100}, 0},
        {"negative size", -700, -100, 1, pngBytes(700, 100), pngBytes(2800, 400), "not positive", 1, {700, 100}, 0},
        {"zero delay", 700, 100, 0, pngBytes(700, 100), pngBytes(2800, 400), "Banner_Delay", 1, {700, 100}, 16},
        {"negative delay", 700, 100, -2, pngBytes(700, 100), pngBytes(2800, 400), "Banner_Delay", 1, {700, 100}, 16},
        {"NaN delay", 700, 100, nan, pngBytes(700, 100), pngBytes(2800, 400), "Banner_Delay", 1, {700, 100}, 16},
        {"infinite delay", 700, 100, inf, pngBytes(700, 100), pngBytes(2800, 400), "Banner_Delay", 1, {700, 100}, 16},
        {"delay above a minute", 700, 100, 90, pngBytes(700, 100), pngBytes(2800, 400), "more than 60 seconds", 1,
         {700, 100}, 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        platform::LogCapture capture;
        viewtest::ViewFixture f;
        f.screen(1080, 1920, 420);
        auto handle = f.banner(record(c.w, c.h, c.delay, c.picture, c.sheet));
        f.frames(1);
        EXPECT_EQ(f.log, (std::vector<std::string>{"loaded ad-1"}));
        OrbelBanner& v = *f.find("BannerAd").get<OrbelBanner>();
        EXPECT_EQ(v.animatedFrames, c.frames);
        EXPECT_EQ(f.element("Banner").size.x, c.window.x);
        EXPECT_EQ(f.element("Banner").size.y, c.window.y);
        const ui::Rect& r = f.element("Banner").pixelRect();
        EXPECT_TRUE(std::isfinite(r.x) && std::isfinite(r.w) && r.w > 0);
        // The cycle keeps going: with a floored delay the animation is reached.
        bool animated = false;
        for (int i = 0; i < 120; ++i) {
            f.frames(1);
            animated = animated || f.find("AD").get<ui::Image>()->enabled();
        }
        EXPECT_TRUE(animated);
        EXPECT_EQ(capture.count(c.logged), c.lines) << "log lines about: " << c.logged;
        f.tap(f.centre("Banner"));
    }
}

}  // namespace
