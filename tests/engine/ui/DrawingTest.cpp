// What the UI draws, in which order, with which clip; textures made once and released.
#include <gtest/gtest.h>

#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"
#include "tests/engine/ui/UiFixture.h"

using skxtest::RecordingRenderer;

namespace {

class DrawingTest : public ::testing::Test, public skxtest::UiFixture {
protected:
    DrawingTest() { screen(1000, 800); }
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
    std::vector<float> widths;
    for (const auto& c : r.calls) widths.push_back(c.w);
    EXPECT_EQ(widths, (std::vector<float>{100, 20, 30, 40, 10}));
}

TEST_F(DrawingTest, AClipMaskClipsEveryDescendantToItsRectangle) {
    engine::Object& l = layer("L", 0);
    engine::Object& window = filled("Window", l, {0, 0}, {200, 100});  // 400..600 × 350..450
    window.add<ui::ClipMask>();
    engine::Object& sheet = filled("Sheet", window, {0, 0}, {800, 800});
    engine::Object& inner = filled("Inner", sheet, {100, 0}, {200, 200});  // 500..700
    inner.add<ui::ClipMask>();
    filled("Deep", inner, {0, 0}, {500, 500});
    engine::Object& away = filled("Away", sheet, {0, 0}, {10, 10});
    away.add<ui::ClipMask>();
    away.get<ui::Element>()->anchoredPosition = {1000, 0};  // its own rectangle lies outside the window
    filled("Hidden", away, {0, 0}, {10, 10});
    filled("After", l, {0, 0}, {1, 1});
    RecordingRenderer r(1000, 800);
    engine.render(r);
    ASSERT_EQ(r.calls.size(), 6u) << "\"Hidden\" lies in an empty clip and is not drawn";
    const platform::PixelRect windowClip{400, 350, 200, 100};
    EXPECT_FALSE(r.calls[0].clip) << "the mask's own image is not clipped";
    EXPECT_EQ(r.calls[1].clip, windowClip);
    EXPECT_EQ(r.calls[2].clip, windowClip);
    EXPECT_EQ(r.calls[3].clip, (platform::PixelRect{500, 350, 100, 100})) << "nested masks intersect";
    EXPECT_EQ(r.calls[4].clip, windowClip);
    EXPECT_FALSE(r.calls[5].clip) << "the clip ends with the mask's subtree";
}

TEST_F(DrawingTest, InactiveElementsAndTheirChildrenAreNotDrawn) {
    engine::Object& l = layer("L", 0);
    engine::Object& hidden = filled("Hidden", l, {0, 0}, {10, 10});
    filled("Child", hidden, {0, 0}, {10, 10});
    filled("Shown", l, {0, 0}, {20, 20});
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

TEST_F(DrawingTest, ATextureIsMadeOnceAndReleasedAfterItsLastOwner) {
    engine::Object& l = layer("L", 0);
    engine::Object& a = element("A", l, {0.5f, 0.5f}, {0, 0}, {10, 10});
    auto texture = ui::Texture::solid({0, 0, 0, 0.5f});
    a.add<ui::Image>().texture = texture;
    element("B", l, {0.5f, 0.5f}, {0, 0}, {10, 10}).add<ui::Image>().texture = texture;
    RecordingRenderer r(1000, 800);
    for (int i = 0; i < 3; ++i) engine.render(r);
    EXPECT_EQ(r.created, 1);
    EXPECT_EQ(r.calls[0].what, "quad");
    scene.remove(a);
    scene.remove(*scene.find("B"));
    texture.reset();
    frames(1);
    for (int i = 0; i < 200; ++i) engine.render(r);
    EXPECT_EQ(r.destroyed, 1);
}

TEST(SolidTexture, IsOneNamedPixelOfTheColour) {
    auto t = ui::Texture::solid({0, 0.75f, 0.33f, 1});
    EXPECT_EQ(t->name(), "New Solid");
    ASSERT_EQ(t->width(), 1);
    ASSERT_EQ(t->height(), 1);
    EXPECT_EQ(t->image().rgba, (std::vector<std::uint8_t>{0, 191, 84, 255}));
}

}  // namespace
