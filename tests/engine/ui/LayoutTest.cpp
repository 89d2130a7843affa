// Rectangles from anchors, pivot, anchored position, size and parent; the three scalers.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/ui/Layout.h"
#include "engine/ui/UiSystem.h"
#include "platform/Log.h"
#include "tests/engine/ui/UiFixture.h"

using engine::Vec2;
using ui::Rect;

namespace {

// Checks how a rectangle is worked out in layer units and how a scaler's factor turns it into
// pixels. The first tests hand tables of numbers straight to the placement function and the
// scaler. The LayoutTest ones build a layer with a scaler and elements, run a layout pass and
// compare the outcome. Here y grows upwards, so anchor (1, 0) is the lower right corner. rect() is
// in layer units and pixelRect() is the same rectangle in pixels, so after a change of position or
// screen a layOut() or a frame has to run before either is read.
class LayoutTest : public ::testing::Test, public skxtest::UiFixture {};

// The tolerance is needed because factors such as 1080 / 700 have no exact float value; the label
// tells which case of a table failed.
void expectRect(const Rect& got, const Rect& want, const std::string& what) {
    EXPECT_NEAR(got.x, want.x, 1e-3) << what;
    EXPECT_NEAR(got.y, want.y, 1e-3) << what;
    EXPECT_NEAR(got.w, want.w, 1e-3) << what;
    EXPECT_NEAR(got.h, want.h, 1e-3) << what;
}

// On both axes the low edge is parent edge + anchor × parent size + position − pivot × size. For
// the sheet pinned by its corner, x is 10 + 700 + 2100 − 2800 = 10 and y is 20 + 0 − 300 − 0 =
// −280, so a child may reach far outside its parent without being clipped.
TEST(LayoutPlace, AnchorPivotPositionAndSizeGiveTheRectangle) {
    struct Case {
        const char* what;
        Rect parent;
        Vec2 anchor, pivot, position, size;
        Rect want;
    } cases[] = {
        {"centred in parent", {0, 0, 700, 1000}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 50}, {300, 475, 100, 50}},
        {"bottom centre, 50 up", {0, 0, 700, 1244}, {0.5f, 0}, {0.5f, 0.5f}, {0, 50}, {700, 100}, {0, 0, 700, 100}},
        {"hangs from the top", {0, 0, 700, 1244}, {0.5f, 1}, {0.5f, 0.5f}, {0, -50}, {700, 100}, {0, 1144, 700, 100}},
        {"pinned by lower right corner", {10, 20, 700, 100}, {1, 0}, {1, 0}, {2100, -300}, {2800, 400},
         {10, -280, 2800, 400}},
        {"top left corner, inset", {0, 0, 1080, 1920}, {0, 1}, {0, 1}, {40, -30}, {400, 90}, {40, 1800, 400, 90}},
        {"parent offset carries over", {100, 200, 50, 50}, {0, 0}, {0, 0}, {0, 0}, {10, 10}, {100, 200, 10, 10}},
        {"zero size parent", {0, 0, 0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) expectRect(ui::Layout::place(c.parent, c.anchor, c.pivot, c.position, c.size), c.want, c.what);
}

// With match 0 the width ratio counts, with 1 the height ratio, and between them the logarithms
// are blended: 4000 / 1000 and 1000 / 1000 give log2 values 2 and 0, their mean is 1, and the
// factor is 2, where a plain average would give 2.5. Physical size divides the density by 72
// points to the inch and takes 96 when the density is 0. A zero screen or a zero reference gives 1
// instead of a division by zero.
TEST(ScalerRules, EachModeGivesItsFactorAndZeroSizesStayFinite) {
    struct Case {
        const char* what;
        ui::ScaleMode mode;
        float factor;
        Vec2 reference;
        float match;
        int w, h;
        float dpi;
        float want;
    } cases[] = {
        {"constant pixel size", ui::ScaleMode::ConstantPixelSize, 1080.0f / 700.0f, {}, 0, 1080, 1920, 420, 1080.0f / 700.0f},
        {"screen height governs", ui::ScaleMode::ScaleWithScreenSize, 1, {700, 1244.444f}, 1, 1080, 1920, 420,
         1920.0f / 1244.444f},
        {"screen width governs", ui::ScaleMode::ScaleWithScreenSize, 1, {540, 960}, 0, 1080, 1920, 96, 2},
        {"halfway blend on a log scale", ui::ScaleMode::ScaleWithScreenSize, 1, {1000, 1000}, 0.5f, 4000, 1000, 96, 2},
        {"physical size: points at 144 dpi", ui::ScaleMode::ConstantPhysicalSize, 1, {}, 0, 1080, 1920, 144, 2},
        {"physical size without a density", ui::ScaleMode::ConstantPhysicalSize, 1, {}, 0, 1080, 1920, 0, 96.0f / 72.0f},
        {"zero screen", ui::ScaleMode::ScaleWithScreenSize, 1, {1080, 1920}, 1, 0, 0, 96, 1},
        {"zero reference", ui::ScaleMode::ScaleWithScreenSize, 1, {0, 0}, 1, 1080, 1920, 96, 1},
    };
    for (const Case& c : cases) {
        ui::Scaler s;
        s.mode = c.mode;
        // The factor goes through its setter, which refuses bad values, while the other settings
        // are plain fields.
        s.setScaleFactor(c.factor);
        s.referenceResolution = c.reference;
        s.matchWidthOrHeight = c.match;
        engine::ScreenInfo screen;
        screen.width = c.w;
        screen.height = c.h;
        screen.dpi = c.dpi;
        EXPECT_NEAR(s.scaleFor(screen), c.want, 1e-4) << c.what;
    }
}

TEST(ScalerRules, AFactorThatIsNotAPositiveNumberIsLoggedAndIgnored) {
    platform::LogCapture log;
    ui::Scaler s;
    s.setScaleFactor(2);
    // NaN fails every comparison, so a check written as "factor <= 0" would let it through. All
    // four values must leave the 2 in place, and four log lines show that repeats are not merged.
    for (float bad : {0.0f, -1.0f, INFINITY, NAN}) s.setScaleFactor(bad);
    EXPECT_EQ(s.scaleFactor(), 2);
    EXPECT_EQ(log.count("not a positive number"), 4);
}

// A 700 × 100 banner on a 1080 × 1920 screen at 420 dpi scales by the shorter side.
struct BannerScene {
    engine::Object* layer;
    engine::Object* strip;
    engine::Object* banner;
    engine::Object* sheet;
};

BannerScene buildBanner(LayoutTest& t) {
    BannerScene b;
    b.layer = &t.layer("BannerElements", 99);
    auto& scaler = b.layer->add<ui::Scaler>();
    // The density asks for 420 × 0.5 × 7 / 700 = 2.1 and the screen allows 1080 / 700 ≈ 1.543. The
    // smaller one wins, so the 700 units of the banner fill the 1080 pixels exactly.
    scaler.setScaleFactor(std::min(420 * 0.5f * (700.0f / 100.0f) / 700.0f, 1080.0f / 700.0f));
    b.strip = &t.element("StrechBanner", *b.layer, {0.5f, 0}, {0, 50}, {2 * 2212, 100});
    b.banner = &t.element("Banner", *b.layer, {0.5f, 0}, {0, 50}, {700, 100});
    // Anchor and pivot are both the lower right corner, so the position is simply how far the
    // sheet's corner lies from the banner's corner.
    b.sheet = &t.element("AD", *b.banner, {1, 0}, {2100, -300}, {2800, 400}, {1, 0});
    return b;
}

TEST_F(LayoutTest, BannerStandsOnTheBottomEdgeAndSpansTheShorterSide) {
    screen(1080, 1920, 420);
    BannerScene b = buildBanner(*this);
    engine.ui().layOut();
    const float s = 1080.0f / 700.0f;
    expectRect(pixels(*b.banner), {0, 0, 1080, 100 * s}, "banner");
    // The strip is 4424 units wide, far more than the screen, and its left edge is therefore
    // negative: it is centred on pixel 540 and not clamped.
    expectRect(pixels(*b.strip), {540 - 2212 * s, 0, 2 * 2212 * s, 100 * s}, "strip, centred");
    // The layer's own rectangle is the screen divided by the factor, about 1244.4 units high,
    // which is the parent height used in the placement table.
    EXPECT_NEAR(b.layer->get<ui::Layer>()->rect().h, 1920 / s, 1e-3);

    // Rotated: the same factor, the banner centred on the wider screen.
    screen(1920, 1080, 420);
    // The scaler is in its default constant mode, so turning the screen changes the layer's size
    // but not the factor. The banner keeps 1080 pixels and starts at 960 − 540 = 420.
    frames(1);
    expectRect(pixels(*b.banner), {960 - 540, 0, 1080, 100 * s}, "banner in landscape");
}

TEST_F(LayoutTest, SheetPinnedByItsLowerRightCornerShowsTheCellOfEachFrame) {
    screen(1080, 1920, 420);
    BannerScene b = buildBanner(*this);
    struct Case {
        Vec2 position;  // the frame's anchored position
        int column, row;
    } cases[] = {{{2100, -300}, 0, 0}, {{1400, -200}, 1, 1}, {{0, 0}, 3, 3}};
    auto& sheet = *b.sheet->get<ui::Element>();
    const ui::Element& window = *b.banner->get<ui::Element>();
    // The banner is a 700 × 100 window onto a sheet of four by four cells. At (1400, −200) the
    // sheet's left edge is 700 + 1400 − 2800 = −700 from the window's, which is column 1, and its
    // top is −200 + 400 = 200 above the window's bottom, 100 over its top, which is row 1. Rows
    // therefore count downwards from the top of the sheet.
    for (const Case& c : cases) {
        sheet.anchoredPosition = c.position;
        engine.ui().layOut();
        const Rect& w = window.rect();
        const Rect& r = sheet.rect();
        EXPECT_NEAR(r.x, w.x - c.column * 700.0f, 1e-3) << c.column << "," << c.row;
        EXPECT_NEAR(r.y + r.h, w.y + w.h + c.row * 100.0f, 1e-3) << c.column << "," << c.row;
    }
}

TEST_F(LayoutTest, LocalPositionIsTheOffsetFromTheParentsPivotWhateverTheAnchor) {
    // The interstitial's 672 × 1008 window with its 3 × 2 sheet scaled to 2016 × 2016.
    screen(1080, 1920, 420);
    engine::Object& l = layer("InterstitialElements", 100);
    l.add<ui::Scaler>().setScaleFactor(1080.0f / 700.0f);
    engine::Object& window = element("Ad", l, {0.5f, 0.5f}, {0, 0}, {672, 1008});
    engine::Object& sheetObject = element("SlideShowAd", window, {1, 0}, {0, 0}, {2016, 2016});
    auto& sheet = *sheetObject.get<ui::Element>();
    struct Case {
        Vec2 local;
        int column, row;
    } cases[] = {{{672, -504}, 0, 0}, {{0, -504}, 1, 0}, {{-672, -504}, 2, 0}, {{672, 504}, 0, 1}, {{-672, 504}, 2, 1}};
    // This sheet keeps the default centre pivot, so the local position runs from the window's
    // centre to the sheet's centre. For (0, −504) the left edge is 1008 left of the window's
    // centre, 672 beyond the window's own edge at −336, hence column 1. The top is at −504 + 1008
    // = 504, level with the window's top, hence row 0.
    for (const Case& c : cases) {
        sheet.setLocalPosition(c.local);
        // Read back before layOut(), so the conversion must not depend on a pass made after the
        // set.
        EXPECT_NEAR(sheet.localPosition().x, c.local.x, 1e-3);
        EXPECT_NEAR(sheet.localPosition().y, c.local.y, 1e-3);
        engine.ui().layOut();
        const Rect& w = window.get<ui::Element>()->rect();
        const Rect& r = sheet.rect();
        EXPECT_NEAR(r.x, w.x - c.column * 672.0f, 1e-3) << c.column << "," << c.row;
        EXPECT_NEAR(r.y + r.h, w.y + w.h + c.row * 1008.0f, 1e-3) << c.column << "," << c.row;
    }
    sheet.setLocalPosition({672, -504});
    EXPECT_NEAR(sheet.anchoredPosition.x, 336, 1e-3) << "anchor (1, 0) of a 672-wide parent is 336 right of its pivot";
    EXPECT_NEAR(sheet.anchoredPosition.y, 0, 1e-3);
}

TEST_F(LayoutTest, ScreenPositionIsThePivotInPixels) {
    screen(540, 960);
    engine::Object& l = layer("Hud", 10, false);
    auto& scaler = l.add<ui::Scaler>();
    scaler.mode = ui::ScaleMode::ScaleWithScreenSize;
    scaler.referenceResolution = {1080, 1920};
    scaler.matchWidthOrHeight = 1;
    engine::Object& text = element("Message", l, {0, 0}, {0, 0}, {800, 120});
    auto& e = *text.get<ui::Element>();
    // The point lies 700 pixels beyond the right edge of the 540 wide screen and must not be
    // clamped. The factor is 960 / 1920 = 0.5 and the anchor is the layer's lower left corner, so
    // 1240 pixels become 2480 units. No layout pass has been asked for yet.
    e.setScreenPosition({540 + 700, 480});
    EXPECT_NEAR(e.anchoredPosition.x, 2480, 1e-3) << "half a pixel per unit";
    EXPECT_NEAR(e.screenPosition().x, 1240, 1e-3);
    EXPECT_NEAR(e.screenPosition().y, 480, 1e-3);
}

TEST_F(LayoutTest, AZeroScreenLaysOutWithoutNaNs) {
    screen(0, 0, 0);
    engine::Object& l = layer("L", 0);
    auto& scaler = l.add<ui::Scaler>();
    scaler.mode = ui::ScaleMode::ScaleWithScreenSize;
    scaler.referenceResolution = {1080, 1920};
    scaler.matchWidthOrHeight = 1;
    engine::Object& e = element("E", l, {1, 1}, {-10, -10}, {50, 50});
    frames(1);
    const Rect& r = pixels(e);
    for (float v : {r.x, r.y, r.w, r.h}) EXPECT_TRUE(std::isfinite(v));
    // The scale falls back to 1, which keeps later divisions by it finite.
    EXPECT_EQ(l.get<ui::Layer>()->scale(), 1);
}

}  // namespace
