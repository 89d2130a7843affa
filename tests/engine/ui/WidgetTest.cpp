// Toggles, sliders, native size, resources by name and the layout dump.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/ui/Button.h"
#include "engine/ui/Callbacks.h"
#include "engine/ui/Dispatcher.h"
#include "engine/ui/Image.h"
#include "engine/ui/Resources.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/UiSystem.h"
#include "platform/Log.h"
#include "tests/engine/ui/UiFixture.h"

using engine::TouchPhase;
using engine::Vec2;

namespace {

// Drives the widgets through whole engine frames, and the callback list and the resource loader
// directly. The fixture puts a dispatcher in the scene; a test adds a layer and elements, and
// touch() feeds one touch to one frame, from where it reaches the widget under it and then that
// widget's listeners. The screen is 1000 × 1000 and the touch tests add no scaler, so positions in
// pixels and in units agree and (500, 500) is the centre. A tap takes two frames, Began and then
// Ended.
class WidgetTest : public ::testing::Test, public skxtest::UiFixture {
protected:
    WidgetTest() {
        screen(1000, 1000);
        scene.create("EventSystem").add<ui::Dispatcher>();
    }
    void touch(TouchPhase phase, Vec2 at) {
        engine::InputSnapshot s;
        // The finger id stays 0, so successive calls are phases of one touch.
        s.touches.push_back({0, phase, at});
        engine.frame(1.0 / 60, s);
    }
};

TEST(UiCallbacks, KeepTheirStateAndSurviveChangesMadeWhileCalled) {
    ui::Callbacks<int> list;
    std::vector<std::string> log;
    // The mutable counter shows whether the stored function itself is called: if call() ran a
    // copy, the second round would log "#1" again.
    list.add([&log, calls = 0](int v) mutable { log.push_back("a" + std::to_string(v) + "#" + std::to_string(++calls)); });
    list.add([&](int v) {
        log.push_back("b" + std::to_string(v));
        // Adding to the list from inside its own call can move its storage, so call() has to cope
        // with growth. The guard on 1 keeps the second round from adding another listener.
        if (v == 1) list.add([&](int w) { log.push_back("c" + std::to_string(w)); });
    });
    list.call(1);
    list.call(2);
    EXPECT_EQ(log, (std::vector<std::string>{"a1#1", "b1", "a2#2", "b2", "c2"}))
        << "state kept between calls; one added while calling runs from the next call";
    log.clear();
    ui::Callbacks<int> clearing;
    // The function empties the list that holds it while it is still running, and "second" must
    // then be skipped although it was in the list when the call began.
    clearing.add([&](int) {
        log.push_back("first");
        clearing.clear();
    });
    clearing.add([&](int) { log.push_back("second"); });
    clearing.call(0);
    clearing.call(0);
    EXPECT_EQ(log, (std::vector<std::string>{"first"})) << "a clear made while calling stops the call and empties the list";
    ui::Callbacks<int> copy = list;
    EXPECT_EQ(copy.size(), 3u);
}

TEST_F(WidgetTest, AToggleFlipsOnATapAndShowsItsMark) {
    engine::Object& l = layer("Options", 0);
    engine::Object& box = element("AutoFire", l, {0.5f, 0.5f}, {0, 0}, {100, 100});
    engine::Object& mark = element("Checkmark", box, {0.5f, 0.5f}, {0, 0}, {60, 60});
    auto& toggle = box.add<ui::Toggle>();
    toggle.graphic = "Checkmark";
    std::vector<bool> changes;
    toggle.addListener([&](engine::Object&, bool on) { changes.push_back(on); });
    // The mark starts active, as objects do; a frame has to run before the toggle finds it by name
    // and hides it.
    frames(1);
    EXPECT_FALSE(mark.activeSelf()) << "off at start";
    touch(TouchPhase::Began, {500, 500});
    touch(TouchPhase::Ended, {500, 500});
    EXPECT_TRUE(toggle.isOn());
    EXPECT_TRUE(mark.activeSelf());
    // The second argument switches notification off, so the list still holds just the change made
    // by the tap.
    toggle.setIsOn(false, false);
    EXPECT_EQ(changes, (std::vector<bool>{true})) << "a silent set calls nobody";
}

TEST_F(WidgetTest, ASliderFollowsTheTouchAlongItsLength) {
    engine::Object& l = layer("Options", 0);
    engine::Object& bar = element("Volume", l, {0.5f, 0.5f}, {0, 0}, {400, 40});  // 300..700
    // Anchor and pivot on the left edge let the fill grow to the right from the start of the bar
    // when its width changes.
    element("Fill", bar, {0, 0.5f}, {0, 0}, {0, 40}, {0, 0.5f});
    element("Handle", bar, {0, 0.5f}, {0, 0}, {20, 60});
    auto& slider = bar.add<ui::Slider>();
    slider.fill = "Fill";
    slider.handle = "Handle";
    std::vector<float> values;
    slider.addListener([&](engine::Object&, float v) { values.push_back(v); });
    // The value is the touch's distance along the bar: (400 − 300) / 400 = 0.25, then 0.75, and
    // 1.5 cut to 1. The last touch is outside the bar and still counts, because the drag began on
    // it. Its release repeats the value and must add no entry.
    touch(TouchPhase::Began, {400, 500});
    touch(TouchPhase::Moved, {600, 500});
    touch(TouchPhase::Moved, {900, 500});  // past the end: clamped
    touch(TouchPhase::Ended, {900, 500});
    EXPECT_EQ(values, (std::vector<float>{0.25f, 0.75f, 1.0f}));
    EXPECT_FLOAT_EQ(scene.find("Fill")->get<ui::Element>()->size.x, 400);
    EXPECT_FLOAT_EQ(scene.find("Handle")->get<ui::Element>()->anchoredPosition.x, 400);
    slider.minValue = 0;
    slider.maxValue = 10;
    slider.wholeNumbers = true;
    slider.setValue(3.6f);
    EXPECT_FLOAT_EQ(slider.value(), 4);
    // With both limits 0, the usual (value − min) / (max − min) would be 0 / 0, so the empty range
    // must give 0 and not NaN.
    slider.maxValue = 0;  // an empty range
    EXPECT_EQ(slider.normalizedValue(), 0);
}

TEST_F(WidgetTest, NativeSizeIsTheTexturesPixelSize) {
    engine::Object& l = layer("L", 0);
    engine::Object& o = element("AD", l, {1, 0}, {0, 0}, {1, 1});
    auto& image = o.add<ui::Image>();
    platform::Image sheet;
    sheet.width = 2800;
    sheet.height = 400;
    // Four bytes a pixel; the buffer has to match the width and height set above.
    sheet.rgba.resize(2800u * 400u * 4u);
    image.texture = std::make_shared<ui::Texture>("sheet", std::move(sheet));
    image.setNativeSize();
    EXPECT_EQ(o.get<ui::Element>()->size.x, 2800);
    EXPECT_EQ(o.get<ui::Element>()->size.y, 400);
    // Without a texture the native size is zero, so the old 2800 must not linger.
    image.texture.reset();
    image.setNativeSize();
    EXPECT_EQ(o.get<ui::Element>()->size.x, 0);
}

TEST(UiResources, LoadByNameOnceAndRefuseNamesOutsideTheFolder) {
    // The process id keeps test runs going on at the same time out of each other's folder.
    std::filesystem::path root = std::filesystem::temp_directory_path() / ("skx-ui-res-" + std::to_string(::getpid()));
    std::filesystem::create_directories(root / "OrbelAds");
    platform::Image pixel;
    pixel.width = 2;
    pixel.height = 3;
    pixel.rgba.assign(2 * 3 * 4, 255);
    ASSERT_TRUE(platform::savePng(pixel, (root / "OrbelAds" / "Close Icon.png").c_str()));
    { std::ofstream(root / "broken.png") << "not a picture"; }

    platform::LogCapture log;
    ui::Resources resources(root);
    auto icon = resources.texture("OrbelAds/Close Icon");
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->width(), 2);
    EXPECT_EQ(icon->height(), 3);
    EXPECT_EQ(resources.texture("OrbelAds/Close Icon"), icon) << "loaded once";
    EXPECT_EQ(resources.texture("OrbelAds/Web Broswer"), nullptr);
    EXPECT_EQ(resources.texture("OrbelAds/Web Broswer"), nullptr);
    // Counted before the broken picture and the bad names are tried, so their messages cannot
    // affect the number.
    EXPECT_EQ(log.count("not found"), 1) << "a missing resource is logged once";
    EXPECT_EQ(resources.texture("broken"), nullptr);
    // The names cover climbing out, also from the middle of a path, absolute paths, backslashes,
    // and empty or "." parts. The predicate and the loader are both asked, so a loader that
    // skipped the check would show up where such a file exists.
    for (const char* bad : {"../secret", "/etc/passwd", "a/../../b", "a\\b", "", "a//b", "./x"}) {
        EXPECT_FALSE(ui::Resources::safeName(bad)) << bad;
        EXPECT_EQ(resources.texture(bad), nullptr) << bad;
    }
    EXPECT_TRUE(ui::Resources::safeName("OrbelAds/Close Icon"));
    std::filesystem::remove_all(root);
}

TEST_F(WidgetTest, TheDumpListsElementsAndScalersWithTheirLayout) {
    screen(1080, 1920, 420);
    engine::Object& l = layer("BannerElements", 99);
    l.add<ui::Scaler>().setScaleFactor(1080.0f / 700.0f);
    engine::Object& banner = element("Banner", l, {0.5f, 0}, {0, 50}, {700, 100});
    element("AD", banner, {1, 0}, {2100, -300}, {2800, 400}, {1, 0}).setActive(false);
    // No frame has run since the scene was built, yet the dump must hold a finished layout: 700
    // units × 1080 / 700 = 1080 pixels.
    nlohmann::json d = engine.ui().describe();
    // The layer is not counted as an element, and the inactive child is still listed, after its
    // parent.
    ASSERT_EQ(d["elements"].size(), 2u);
    const auto& b = d["elements"][0];
    EXPECT_EQ(b["name"], "Banner");
    EXPECT_EQ(b["sortOrder"], 99);
    EXPECT_EQ(b["anchors"], nlohmann::json::array({0.5, 0.0}));
    EXPECT_EQ(b["anchoredPosition"], nlohmann::json::array({0.0, 50.0}));
    EXPECT_NEAR(b["rect"][2].get<double>(), 1080, 1e-3);
    EXPECT_EQ(d["elements"][1]["active"], false);
    // The parent is given by its sequence number, which stays unambiguous when two objects share a
    // name.
    EXPECT_EQ(d["elements"][1]["parent"], banner.sequence());
    ASSERT_EQ(d["scalers"].size(), 1u);
    EXPECT_EQ(d["scalers"][0]["mode"], "ConstantPixelSize");
    EXPECT_NEAR(d["scalers"][0]["scaleFactor"].get<double>(), 1080.0 / 700.0, 1e-5);
}

}  // namespace
