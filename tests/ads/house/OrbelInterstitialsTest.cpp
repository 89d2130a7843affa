// The house interstitial view: its layout on real screens, the slide show's positions and
// timing on the real-time clock, the sheet's copy, rotation mid-show, taps and bad records.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "ads/house/OrbelInterstitials.h"
#include "engine/scene/Scene.h"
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

// Each test gets its own engine, log and data folder through ViewFixture, so positions and events
// do not carry over from one test to the next.
class OrbelInterstitialsTest : public ::testing::Test, public viewtest::ViewFixture {
protected:
    OrbelInterstitials& view() { return *find("InterstitialAd").get<OrbelInterstitials>(); }
    // The usual case: a 700 × 100 banner picture and 400 × 600 frames, 3 × 2 of them.
    std::unique_ptr<HouseAdView> usual(float delay = 3) {
        // The sheet holds 1200 / 400 = 3 columns and 1200 / 600 = 2 rows, so the show has six
        // positions, 0 to 5.
        return interstitial(record(400, 600, delay, pngBytes(700, 100), pngBytes(1200, 1200)));
    }
    // Compares layout units, not screen pixels. Exact equality works because the expected sizes
    // are whole numbers.
    static void expectSize(const ui::Element& e, float w, float h) {
        EXPECT_EQ(e.size.x, w);
        EXPECT_EQ(e.size.y, h);
    }
};

TEST(OrbelInterstitialsFit, SlideShowWindowOnPhoneScreens) {
    using Fit = OrbelInterstitials::SlideShowFit;
    struct Case {
        const char* what;
        int screenW, screenH;
        float factor;
        int W, H;
        Fit expected;
    };
    // Dividing pixels by this gives units: 1080 becomes 700 and 1920 becomes 1244.4, which the
    // table expects as 1244.
    const float phone = 1080.0f / 700;  // the shorter-side limit at 420 dpi
    const Case cases[] = {
        // First fit by height gives 677 × 1016, too wide: refit by width to 672 × 1008.
        {"portrait frames on a portrait phone", 1080, 1920, phone, 400, 600,
         {700, 1244, 28, 1016, 672, 677, 1016, 1.68f, 672, 1008}},
        {"portrait frames on a landscape phone", 1920, 1080, phone, 400, 600,
         {1244, 700, 28, 472, 1216, 315, 472, 472.0f / 600, 315, 472}},
        {"landscape frames on a portrait phone", 1080, 1920, phone, 600, 400,
         {700, 1244, 28, 1016, 672, 672, 448, 1.12f, 672, 448}},
        // A square frame takes the smaller room: availW in portrait, availH in landscape.
        {"square frame, portrait", 1080, 1920, phone, 500, 500, {700, 1244, 28, 1016, 672, 672, 672, 1.344f, 672, 672}},
        {"square frame, landscape", 1920, 1080, phone, 500, 500,
         {1244, 700, 28, 472, 1216, 472, 472, 0.944f, 472, 472}},
        {"square frame, tie", 700, 900, 1, 500, 500, {700, 900, 28, 672, 672, 672, 672, 1.344f, 672, 672}},
        {"no frame size", 1080, 1920, phone, 0, 600, {700, 1244, 28, 1016, 672, 0, 0, 1, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The expected room follows from these arguments: on the portrait phone 1244 units less
        // two strips of 100 and the buffer of 28 leave availH 1016, and 700 less 28 leaves availW
        // 672. A 400 × 600 frame at height 1016 would be 677 wide, so the scale becomes 672 / 400
        // = 1.68 and the height 600 × 1.68 = 1008.
        Fit f = OrbelInterstitials::Fit(c.screenW, c.screenH, c.factor, 700, 100, 2, c.W, c.H);
        EXPECT_EQ(f.uiW, c.expected.uiW);
        EXPECT_EQ(f.uiH, c.expected.uiH);
        EXPECT_EQ(f.buffer, c.expected.buffer);
        EXPECT_EQ(f.availH, c.expected.availH);
        EXPECT_EQ(f.availW, c.expected.availW);
        EXPECT_EQ(f.firstWidth, c.expected.firstWidth);
        EXPECT_EQ(f.firstHeight, c.expected.firstHeight);
        // The scale is the one fraction in the result; the other fields are compared as whole
        // units.
        EXPECT_FLOAT_EQ(f.s, c.expected.s);
        EXPECT_EQ(f.picWidth, c.expected.picWidth);
        EXPECT_EQ(f.picHeight, c.expected.picHeight);
    }
}

TEST_F(OrbelInterstitialsTest, LayoutOnAPortraitPhoneAt420Dpi) {
    screen(1080, 1920, 420);
    auto handle = usual();
    frames(1);
    ASSERT_EQ(log, (std::vector<std::string>{"shown ad-1"}));
    EXPECT_FLOAT_EQ(view().scaler()->scaleFactor(), 1080.0f / 700);
    EXPECT_EQ(find("InterstitialElements").get<ui::Layer>()->sortOrder, 100);
    // Twice the 700 units of screen width, at full height.
    expectSize(element("Background"), 1400, 1244);
    expectSize(element("Banner"), 700, 100);
    expectSize(element("DecisionBanner"), 700, 100);
    // A third of the 700 unit bar is 233 in whole units. The centres at -175 and 175 are a quarter
    // of the bar either side of its middle, so each button is centred in its half.
    expectSize(element("OpenLink"), 233, 66);
    expectSize(element("CloseAd"), 233, 66);
    EXPECT_EQ(element("OpenLink").anchoredPosition.x, -175);
    EXPECT_EQ(element("CloseAd").anchoredPosition.x, 175);
    expectSize(element("WebIcon"), 59, 59);
    expectSize(element("CloseIcon"), 59, 59);
    ASSERT_NE(find("CloseIcon").get<ui::Image>()->texture, nullptr);
    ASSERT_NE(find("WebIcon").get<ui::Image>()->texture, nullptr);
    expectSize(element("Ad"), 672, 1008);
    // Three columns of 672 and two rows of 1008 both come to 2016. The copy must have the same
    // size for its cells to line up with those of the sheet.
    expectSize(element("SlideShowAd"), 2016, 2016);
    expectSize(element("SlideShowAd(Clone)"), 2016, 2016);
    // The picture hangs from the top edge, the bar stands on the bottom edge.
    EXPECT_NEAR(element("Banner").pixelRect().y + element("Banner").pixelRect().h, 1920, 0.01);
    EXPECT_NEAR(element("DecisionBanner").pixelRect().y, 0, 0.01);
}

TEST_F(OrbelInterstitialsTest, EachWholePositionCentresOneCellAndTheCopyFollowsTheRows) {
    screen(1080, 1920, 420);
    auto handle = usual();
    frames(1);
    // The sheet moves opposite to the cell being shown. For position 0, the top left cell, it goes
    // one column right (672) and half a row down (-504); position 5, the bottom right cell, needs
    // the reverse.
    const Vec2 expected[] = {{672, -504}, {0, -504}, {-672, -504}, {672, 504}, {0, 504}, {-672, 504}};
    for (int n = 0; n < 6; ++n) {
        // GetFrame does more than compute: it also places the copy, which is why the copy can be
        // read straight after the call with no engine frame between.
        Vec2 p = view().GetFrame(static_cast<float>(n), false);
        EXPECT_EQ(p.x, expected[n].x) << "position " << n;
        EXPECT_EQ(p.y, expected[n].y) << "position " << n;
        Vec2 copy = element("SlideShowAd(Clone)").localPosition();
        if (n == 1) {
            // Relative to the sheet, one sheet width right and one row up. This puts the first
            // cell of the copy's second row directly right of the last cell in the first row, so
            // the slide from position 2 to 3 runs on without a gap.
            EXPECT_EQ(copy.x, 2016);
            EXPECT_EQ(copy.y, 1008);
        }
        if (n == 4) {
            // On the last row the copy goes one row down instead, so its very first cell follows
            // position 5 and the show can wrap round.
            EXPECT_EQ(copy.x, 2016);
            EXPECT_EQ(copy.y, -1008);
        }
    }
    EXPECT_EQ(view().animatedFrames, 6);
}

TEST_F(OrbelInterstitialsTest, ShowRestsOnEachFrameThenSlidesToTheNextAndStartsOver) {
    screen(1080, 1920, 420);
    auto handle = usual(3);
    frames(1);
    // Rests: runs of frames in which the position did not move, with their length.
    std::vector<std::pair<float, int>> rests;
    // No real position is -1, so the first reading starts a new run.
    float last = -1;
    int still = 0;
    // One position takes 180 frames of rest and about 100 steps of 0.01. Six of them make a full
    // round, and the extra 200 frames cover the rest on position 0 that follows.
    for (int i = 0; i < 6 * (180 + 101) + 200; ++i) {
        const float pos = view().lastPos;
        still = pos == last ? still + 1 : 0;
        // During a slide the position changes every frame, so only a rest gets to 100. The entry
        // is added once, at exactly 100, and the next line counts from that same frame: 180 equal
        // readings take still from 0 to 179 and give 80, hence the + 100 in the check below.
        if (still == 100) rests.push_back({pos, 0});
        if (still >= 100) ++rests.back().second;
        last = pos;
        frames(1);
    }
    ASSERT_GE(rests.size(), 7u);
    for (std::size_t i = 0; i < 7; ++i) {
        const float expected = static_cast<float>(i % 6);
        // Rounding absorbs the error summed up over the small steps; the tolerance of 0 then
        // demands the exact position.
        EXPECT_NEAR(std::round(rests[i].first), expected, 0) << "rest " << i;
        EXPECT_NEAR(rests[i].second + 100, 180, 2) << "rest " << i;  // 3 s at 60 frames a second
    }
}

TEST_F(OrbelInterstitialsTest, RotationMidShowReLaysAtTheNextFrameAndKeepsThePosition) {
    screen(1080, 1920, 420);
    auto handle = usual(0.5f);
    // The first frame builds the view. Forty steps of 0.01 end near 0.4, and the wide bounds below
    // allow for a few frames of difference in when the slide starts.
    frames(1 + 30 + 40);  // resting 0.5 s, then 40 steps towards frame 1
    const float pos = view().lastPos;
    ASSERT_GT(pos, 0.3f);
    ASSERT_LT(pos, 0.5f);

    screen(1920, 1080, 420);
    frames(1);
    expectSize(element("Ad"), 315, 472);
    expectSize(element("Background"), 2488, 700);
    // The frame that lays the view out again also takes its usual step, so the show neither
    // restarts nor pauses.
    EXPECT_NEAR(view().lastPos, pos + 0.01f, 1e-4);
    // The sheet is re-placed for the new window at the same position.
    Vec2 p = element("SlideShowAd").localPosition();
    // GetFrame now works with the landscape window, so equality shows that the sheet was not left
    // at its portrait coordinates.
    Vec2 expected = view().GetFrame(view().lastPos, false);
    EXPECT_EQ(p.x, expected.x);
    EXPECT_EQ(p.y, expected.y);
    EXPECT_NEAR(element("Banner").pixelRect().y + element("Banner").pixelRect().h, 1080, 0.01);
}

// The interstitial covers the screen: wherever a touch lands while it is up, the game's
// scripts (track-ball, world buttons) never see it; only the picture and the two buttons
// do anything with it.
TEST_F(OrbelInterstitialsTest, PictureAndGreenButtonOpenTheLinkRedButtonOnlyClosesNothingReachesTheGame) {
    // The order matters: the event is raised before the link is opened.
    const std::vector<std::string> click{"clicked ad-1", "link https://example.test/ad-1"};
    struct Case {
        const char* what;
        const char* element;  // tapped at its centre, moved by `offset`
        Vec2 offset;
        std::vector<std::string> log;
    };
    // Offsets are in pixels, at 1.543 pixels a unit. From the green button's centre at 270, 270
    // more is the middle of the bar. The slide show is 672 units or 1037 pixels wide, so 530 left
    // of its centre lands at 10, inside the margin of about 21. On the bar, 535 right of the
    // centre is 1075, past the red button, which ends near 990.
    const Case cases[] = {
        {"top picture", "Banner", {0, 0}, click},
        {"green button", "OpenLink", {0, 0}, click},
        {"web icon", "WebIcon", {0, 0}, click},
        {"red button", "CloseAd", {0, 0}, {"closed ad-1"}},
        {"close icon", "CloseIcon", {0, 0}, {"closed ad-1"}},
        {"the bar between the buttons", "OpenLink", {270, 0}, {}},
        {"slide show", "Ad", {0, 0}, {}},
        {"white background beside the slide show", "Ad", {-530, 0}, {}},
        {"the bar's edge", "DecisionBanner", {535, 0}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        viewtest::ViewFixture f;
        f.screen(1080, 1920, 420);
        // Would count 4 if the touches below got through, one for each frame.
        auto& game = f.engine.scene().create("Game").add<viewtest::GameInput>();
        auto handle = f.interstitial(record(400, 600, 3, pngBytes(700, 100), pngBytes(1200, 1200)));
        f.frames(1);
        // Drops the "shown" entry so that the log holds only what the touch caused.
        f.log.clear();
        const Vec2 at{f.centre(c.element).x + c.offset.x, f.centre(c.element).y + c.offset.y};
        // A point off the screen would hit nothing, and the cases that expect an empty log would
        // then pass without testing anything.
        ASSERT_TRUE(at.x >= 0 && at.x < 1080) << at.x;
        f.touch(engine::TouchPhase::Began, at);
        // 40 pixels stay inside even the smallest target: an icon of 59 units reaches about 45
        // pixels from its centre.
        f.touch(engine::TouchPhase::Moved, {at.x, at.y + 40});  // a track-ball drag would move the ship
        f.touch(engine::TouchPhase::Moved, at);
        f.touch(engine::TouchPhase::Ended, at);
        EXPECT_EQ(f.log, c.log);
        EXPECT_EQ(game.seen, 0);
    }
}

TEST_F(OrbelInterstitialsTest, ClosedViewIsDestroyedByItsCreator) {
    screen(1080, 1920, 420);
    auto handle = usual();
    frames(1);
    tap(centre("CloseAd"));
    // The tap only reports the close; the test, as creator, then destroys the view through its
    // handle. exists() is false at once, while the scene is checked after one more frame.
    handle->Destroy();
    EXPECT_FALSE(handle->exists());
    frames(1);
    // Asks the scene directly, because the fixture's find throws for a missing object.
    EXPECT_EQ(engine.scene().find("InterstitialElements"), nullptr);
    frames(10);  // its routines ended with it
    EXPECT_EQ(log, (std::vector<std::string>{"shown ad-1", "closed ad-1"}));
}

TEST(OrbelInterstitialsBadRecords, BuildShowAndCloseWithoutCrashing) {
    // NaN compares false with everything, so a plain test for delay <= 0 would let it pass; it
    // needs its own case.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const std::vector<std::uint8_t> garbage{'G', 'I', 'F', '8'};
    struct Case {
        const char* what;
        int w, h;
        float delay;
        NullableBytes picture, sheet;
        const char* logged;
        // The exact number of log lines containing the text: 2 when picture and sheet are both
        // bad. The small sheet expects 0 because it is a valid PNG that merely holds no whole 400
        // × 600 cell.
        int lines;
    };
    const Case cases[] = {
        {"no images", 400, 600, 3, std::nullopt, std::nullopt, "is missing", 2},
        {"empty images", 400, 600, 3, std::vector<std::uint8_t>{}, std::vector<std::uint8_t>{}, "is missing", 2},
        {"bytes that are no image", 400, 600, 3, garbage, garbage, "cannot be decoded", 2},
        {"zero frame size", 0, 0, 3, pngBytes(700, 100), pngBytes(1200, 1200), "not positive", 1},
        {"sheet smaller than a frame", 400, 600, 3, pngBytes(700, 100), pngBytes(300, 300), "cannot be decoded", 0},
        {"zero delay", 400, 600, 0, pngBytes(700, 100), pngBytes(1200, 1200), "Banner_Delay", 1},
        {"NaN delay", 400, 600, nan, pngBytes(700, 100), pngBytes(1200, 1200), "Banner_Delay", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Created before the fixture, so messages logged while the view is being built are counted
        // too.
        platform::LogCapture capture;
        viewtest::ViewFixture f;
        f.screen(1080, 1920, 420);
        auto handle = f.interstitial(record(c.w, c.h, c.delay, c.picture, c.sheet));
        // Two seconds in each orientation run both layouts on the bad record. The count is taken
        // after all 240 frames, so a message repeated per frame or on the new layout would fail
        // it.
        f.frames(120);
        f.screen(1920, 1080, 420);
        f.frames(120);
        EXPECT_EQ(capture.count(c.logged), c.lines);
        // Missing pictures keep the usual bar, so the player can always close the ad.
        EXPECT_EQ(f.element("CloseAd").size.x, 233);
        f.tap(f.centre("CloseAd"));
        EXPECT_EQ(f.log, (std::vector<std::string>{"shown ad-1", "closed ad-1"}));
    }
}

}  // namespace
