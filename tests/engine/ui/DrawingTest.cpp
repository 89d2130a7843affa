// What the UI draws, in which order, with which clip; textures made once and released.
#include <gtest/gtest.h>

#include <filesystem>

#include <unistd.h>

#include "engine/ui/ClipMask.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"
#include "platform/files/Files.h"
#include "platform/video/Image.h"
#include "tests/engine/ui/UiFixture.h"

using skxtest::RecordingRenderer;

namespace {

// Tests draw into a recording renderer and read its list of calls, so they check order, rectangles
// and clips without looking at pixels.
class DrawingTest : public ::testing::Test, public skxtest::UiFixture {
protected:
    DrawingTest() { screen(1000, 800); }
    // Adds an image without a texture, centred on its parent and shifted by position. It draws as
    // one plain rectangle, so each visible element gives one recorded call.
    engine::Object& filled(const std::string& name, engine::Object& parent, engine::Vec2 position, engine::Vec2 size) {
        engine::Object& o = element(name, parent, {0.5f, 0.5f}, position, size);
        o.add<ui::Image>();
        return o;
    }
};

TEST_F(DrawingTest, LayersDrawBySortOrderAndChildrenAfterTheirParents) {
    engine::Object& top = layer("Top", 5);
    engine::Object& bottom = layer("Bottom", 1);
    filled("T", top, {0, 0}, {10, 10});
    engine::Object& parent = filled("P", bottom, {0, 0}, {100, 100});
    filled("C1", parent, {0, 0}, {20, 20});
    filled("C2", parent, {0, 0}, {30, 30});
    filled("Q", bottom, {0, 0}, {40, 40});
    RecordingRenderer r(1000, 800);
    engine.render(r);
    // The widths differ and so serve as names. Bottom comes first although it was created second,
    // and within it P is followed by its children C1 and C2 before its sibling Q.
    std::vector<float> widths;
    for (const auto& c : r.calls) widths.push_back(c.w);
    EXPECT_EQ(widths, (std::vector<float>{100, 20, 30, 40, 10}));
}

TEST_F(DrawingTest, AClipMaskClipsEveryDescendantToItsRectangle) {
    engine::Object& l = layer("L", 0);
    engine::Object& window = filled("Window", l, {0, 0}, {200, 100});  // 400..600 × 350..450
    window.add<ui::ClipMask>();
    // Far larger than the window and without a mask of its own, so the clip it is drawn with is
    // the one handed down.
    engine::Object& sheet = filled("Sheet", window, {0, 0}, {800, 800});
    engine::Object& inner = filled("Inner", sheet, {100, 0}, {200, 200});  // 500..700
    inner.add<ui::ClipMask>();
    filled("Deep", inner, {0, 0}, {500, 500});
    engine::Object& away = filled("Away", sheet, {0, 0}, {10, 10});
    away.add<ui::ClipMask>();
    // Its centre moves to x 1500, so its clip and the window's have nothing in common. Away itself
    // is still recorded with the window's clip, because a mask limits its descendants and not its
    // own image.
    away.get<ui::Element>()->anchoredPosition = {1000, 0};  // its own rectangle lies outside the window
    filled("Hidden", away, {0, 0}, {10, 10});
    filled("After", l, {0, 0}, {1, 1});
    RecordingRenderer r(1000, 800);
    engine.render(r);
    // The calls follow the tree: Window, Sheet, Inner, Deep, Away, After. The indices below rely
    // on this order.
    ASSERT_EQ(r.calls.size(), 6u) << "\"Hidden\" lies in an empty clip and is not drawn";
    const platform::PixelRect windowClip{400, 350, 200, 100};
    EXPECT_FALSE(r.calls[0].clip) << "the mask's own image is not clipped";
    EXPECT_EQ(r.calls[1].clip, windowClip);
    EXPECT_EQ(r.calls[2].clip, windowClip);
    // Inner spans x 500..700 and y 300..500, the window x 400..600 and y 350..450. They share
    // 500..600 by 350..450.
    EXPECT_EQ(r.calls[3].clip, (platform::PixelRect{500, 350, 100, 100})) << "nested masks intersect";
    EXPECT_EQ(r.calls[4].clip, windowClip);
    EXPECT_FALSE(r.calls[5].clip) << "the clip ends with the mask's subtree";
}

// Edges go to the nearest whole pixel, each on its own, and the size follows from them. In the
// fourth case x runs from 500.3 - 5.1 = 495.2 to 505.4, which gives 495 to 505 and a width of 10.
// The thin line's edges, 499.8 and 500.2, both round to 500, and it still keeps a width of 1.
TEST_F(DrawingTest, FillsReachTheRendererInWholePixelsThatHoldTheirCentres) {
    engine::Object& l = layer("L", 0);
    struct Case {
        const char* what;
        engine::Vec2 position, size;  // centred on the 1000 × 800 screen
        platform::PixelRect drawn;
    } cases[] = {
        {"whole already", {0, 0}, {200, 100}, {400, 350, 200, 100}},
        // The background of a 1920 pixel high screen laid out in rounded UI units: a third of
        // a pixel short at the top and the bottom, which truncated loses the last row.
        {"a background a fraction short of the screen", {0, 0}, {2000, 799.314f}, {-500, 0, 2000, 800}},
        {"a fraction past it", {0, 0}, {1000, 800.6f}, {0, 0, 1000, 800}},
        {"edges on either side of pixel centres", {0.3f, -0.3f}, {10.2f, 9.8f}, {495, 395, 10, 10}},
        {"a line thinner than a pixel", {0, 0}, {0.4f, 50}, {500, 375, 1, 50}},
    };
    for (const Case& c : cases) {
        engine::Object& o = filled("F", l, c.position, c.size);
        RecordingRenderer r(1000, 800);
        engine.render(r);
        ASSERT_EQ(r.calls.size(), 1u) << c.what;
        const platform::PixelRect drawn{static_cast<int>(r.calls[0].x), static_cast<int>(r.calls[0].y),
                                        static_cast<int>(r.calls[0].w), static_cast<int>(r.calls[0].h)};
        EXPECT_EQ(drawn, c.drawn) << c.what;
        // The casts above would hide a fraction, so the recorded position is also compared
        // unrounded.
        EXPECT_EQ(r.calls[0].x, static_cast<float>(drawn.x)) << c.what;
        EXPECT_EQ(r.calls[0].y, static_cast<float>(drawn.y)) << c.what;
        // The next case expects exactly one call, so this element must be gone by then.
        scene.remove(o);
        frames(1);
    }
}

TEST_F(DrawingTest, InactiveElementsAndTheirChildrenAreNotDrawn) {
    engine::Object& l = layer("L", 0);
    engine::Object& hidden = filled("Hidden", l, {0, 0}, {10, 10});
    filled("Child", hidden, {0, 0}, {10, 10});
    filled("Shown", l, {0, 0}, {20, 20});
    // Only the parent is switched off; the child's own flag is untouched, so it has to be left out
    // because of its parent.
    hidden.setActive(false);
    RecordingRenderer r(1000, 800);
    engine.render(r);
    ASSERT_EQ(r.calls.size(), 1u);
    EXPECT_EQ(r.calls[0].w, 20);
}

TEST_F(DrawingTest, TextsScaleWithTheirLayerAndAlignInTheirRectangle) {
    engine::Object& l = layer("L", 0);
    l.add<ui::Scaler>().setScaleFactor(2);
    struct Case {
        // Where the text is anchored in pixels. The rectangle is 200 units wide, 400 pixels at
        // scale 2, and centred on 500, so it spans 300..700: its left edge, middle and right edge
        // are the three values.
        ui::Text::Align align;
        float x;
    } cases[] = {{ui::Text::Align::Left, 300}, {ui::Text::Align::Center, 500}, {ui::Text::Align::Right, 700}};
    for (const Case& c : cases) {
        engine::Object& o = element("T", l, {0.5f, 0.5f}, {0, 0}, {200, 50});
        auto& t = o.add<ui::Text>();
        t.text = "123";
        t.fontSize = 30;
        t.align = c.align;
        RecordingRenderer r(1000, 800);
        engine.render(r);
        ASSERT_EQ(r.calls.size(), 1u);
        EXPECT_EQ(r.calls[0].what, "123");
        EXPECT_FLOAT_EQ(r.calls[0].x, c.x);
        EXPECT_FLOAT_EQ(r.calls[0].y, 400);
        EXPECT_FLOAT_EQ(r.calls[0].h, 60) << "font size in units times the scale";
        scene.remove(o);
        frames(1);
    }
}

// The texture has three owners: the two images and the local pointer. The renderer's copy may go
// only when all three have let go.
TEST_F(DrawingTest, ATextureIsMadeOnceAndReleasedAfterItsLastOwner) {
    engine::Object& l = layer("L", 0);
    engine::Object& a = element("A", l, {0.5f, 0.5f}, {0, 0}, {10, 10});
    platform::Image pixels;
    pixels.width = 2;
    pixels.height = 2;
    // 2 x 2 pixels of 4 bytes.
    pixels.rgba.assign(16, 128);
    auto texture = std::make_shared<ui::Texture>("picture", std::move(pixels));
    a.add<ui::Image>().texture = texture;
    element("B", l, {0.5f, 0.5f}, {0, 0}, {10, 10}).add<ui::Image>().texture = texture;
    RecordingRenderer r(1000, 800);
    // Two images over three frames ask for the texture six times, and it is made once.
    for (int i = 0; i < 3; ++i) engine.render(r);
    EXPECT_EQ(r.created, 1);
    EXPECT_EQ(r.calls[0].what, "quad");
    scene.remove(a);
    scene.remove(*scene.find("B"));
    // Without this the test itself would keep the texture alive and nothing would be released.
    texture.reset();
    frames(1);
    // The release shows up in the course of later renders. The test leaves open which one does it,
    // but it must happen once and not again.
    for (int i = 0; i < 200; ++i) engine.render(r);
    EXPECT_EQ(r.destroyed, 1);
}

TEST(SolidTexture, IsOneNamedPixelOfTheColour) {
    auto t = ui::Texture::solid({0, 0.75f, 0.33f, 1});
    EXPECT_EQ(t->name(), "New Solid");
    ASSERT_EQ(t->width(), 1);
    ASSERT_EQ(t->height(), 1);
    // 0.75 x 255 = 191.25 and 0.33 x 255 = 84.15, so rounding and cutting off give the same bytes.
    EXPECT_EQ(t->image().rgba, (std::vector<std::uint8_t>{0, 191, 84, 255}));
}

}  // namespace

namespace {

class SoftwareDrawingTest : public ::testing::Test, public skxtest::UiFixture {};

// The clip reaches real pixels: the sheet is red only inside its window, whether it is a
// stretched solid pixel or a picture.
TEST_F(SoftwareDrawingTest, TheSoftwareRendererHonoursTheClip) {
    platform::Image picture;
    picture.width = 64;
    picture.height = 32;
    for (int i = 0; i < 64 * 32; ++i) picture.rgba.insert(picture.rgba.end(), {255, 0, 0, 255});
    // Both kinds of texture go through the same steps, each with a new renderer, so nothing drawn
    // for the first can pass for the second.
    for (auto texture : {ui::Texture::solid({1, 0, 0, 1}), std::make_shared<ui::Texture>("red", picture)}) {
        screen(200, 100);
        engine::Object& l = layer("L", 0);
        engine::Object& window = element("Window", l, {0, 0}, {20, 20}, {40, 40}, {0, 0});  // x 20..60, y 20..60
        window.add<ui::ClipMask>();
        // Placed 20 left of and below the window's corner, so it starts at the screen's origin and
        // covers all 200 x 100 pixels. Without the clip every point sampled below would be red.
        element("Sheet", window, {0, 0}, {-20, -20}, {200, 100}, {0, 0}).add<ui::Image>().texture = texture;
        auto renderer = platform::makeSoftwareRenderer(200, 100);
        engine.render(*renderer);
        const std::string path =
            (std::filesystem::temp_directory_path() / ("skx-ui-clip-" + std::to_string(::getpid()) + ".png")).string();
        ASSERT_TRUE(renderer->screenshot(path));
        std::string error;
        // The reader hands back the file's raw bytes, PNG data included. The limit of 1 GiB is far
        // above the size of this picture.
        auto bytes = platform::readTextFile(path, std::size_t{1} << 30, error);
        std::filesystem::remove(path);
        ASSERT_TRUE(bytes) << error;
        auto image = platform::decodeImage(
            std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(bytes->data()), bytes->size()), "clip");
        ASSERT_TRUE(image);
        // The layout counts y from the bottom, while the picture's rows start at the top: 70 from
        // the bottom is row 100 - 1 - 70 = 29.
        auto red = [&](int x, int yFromBottom) {
            int y = 100 - 1 - yFromBottom;
            return image->rgba[(static_cast<std::size_t>(y) * 200 + x) * 4] > 200;
        };
        const std::string what = texture->name();
        EXPECT_TRUE(red(40, 40)) << what << ": inside the window";
        // This point and the next lie just inside opposite corners of 20..60, so a clip that is
        // shifted or a few pixels too small shows up.
        EXPECT_TRUE(red(21, 21)) << what;
        EXPECT_TRUE(red(58, 58)) << what;
        EXPECT_FALSE(red(10, 40)) << what << ": left of the window";
        EXPECT_FALSE(red(40, 70)) << what << ": above the window";
        EXPECT_FALSE(red(150, 50)) << what;
        // Takes the whole tree away, so the second texture is not drawn on top of the first one's
        // layer.
        scene.remove(l);
        frames(1);
    }
}

// The renderer keeps the last 256 texts it drew; a long run draws far more (every score).
// Each new text must be drawn even when the cache is full: the 257th once evicted itself and
// was then read from past the end of the cache.
TEST(SoftwareTextCache, EveryNewTextIsDrawnOnceTheCacheIsFull) {
    auto renderer = platform::makeSoftwareRenderer(120, 40);
    const std::string path =
        (std::filesystem::temp_directory_path() / ("skx-text-cache-" + std::to_string(::getpid()) + ".png")).string();
    // 300 different texts are 44 more than the cache holds, so it fills up and then has to replace
    // entries for the rest of the loop.
    for (int i = 0; i < 300; ++i) {
        // The picture is wiped before each text, so lit pixels can come only from the text just
        // drawn.
        renderer->clear({0, 0, 0, 1});
        renderer->drawText(std::to_string(100000 + i), 60, 20, 24, {1, 1, 1, 1}, platform::TextAlign::Center);
        // Pictures are taken after every 50th text and after i = 256, the 257th text and the first
        // to meet a full cache. The other passes just draw.
        if (i % 50 != 49 && i != 256) continue;
        ASSERT_TRUE(renderer->screenshot(path));
        std::string error;
        auto bytes = platform::readTextFile(path, std::size_t{1} << 30, error);
        ASSERT_TRUE(bytes) << error;
        auto image = platform::decodeImage(
            std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(bytes->data()), bytes->size()), "text");
        ASSERT_TRUE(image);
        std::size_t lit = 0;
        // White text on black makes the red byte of each pixel enough to tell whether it is lit.
        for (std::size_t p = 0; p < image->rgba.size(); p += 4) lit += image->rgba[p] > 128;
        EXPECT_GT(lit, 20u) << "text " << i << " was drawn";
    }
    std::filesystem::remove(path);
}

}  // namespace
