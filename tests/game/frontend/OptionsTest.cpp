// The options panel opened from the title: the stored master volume, the slider storing in
// the frame it moves (the crawler following, other sounds keeping theirs), the auto-fire
// toggle, and the buttons that close it.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/audio/AudioSource.h"
#include "engine/ui/Element.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Toggle.h"
#include "game/frontend/MasterVolume.h"
#include "tests/game/frontend/FrontendFixture.h"

namespace {

// The scene lookups run afresh at each call instead of being kept, because the panel is a clone
// that goes away on closing and is made again on the next opening. slider() and autoFireToggle()
// dereference what they find without a check, so call them only while the panel is open.
class OptionsTest : public ::testing::Test, public skxtest::FrontendFixture {
protected:
    // A failed ASSERT here returns from this helper only; the calling test carries on with its
    // next line.
    void openOptions() {
        frames(2);
        ASSERT_TRUE(pressWorld("options"));
        frames(1);
        ASSERT_NE(panel(), nullptr);
    }
    // A removed object can still be found by name, so it counts as no panel here.
    engine::Object* panel() const {
        engine::Object* o = scene.find("OptionsPanel(Clone)");
        return o != nullptr && !o->removed() ? o : nullptr;
    }
    ui::Slider& slider() const { return *scene.find("VolumeSlider")->get<ui::Slider>(); }
    ui::Toggle& autoFireToggle() const { return *scene.find("AutoFireToggle")->get<ui::Toggle>(); }
    std::optional<float> stored() { return engine.prefs().floatValue("volume"); }
    float volumeOf(std::string_view name) const { return scene.find(name)->get<engine::AudioSource>()->volume; }
    // One frame in which a finger goes down on the slider at `t` (0 left end, 1 right end).
    void touchSlider(float t) {
        // The touch point is measured from the slider's current pixel rectangle: with x 100 and w
        // 400, a t of 0.25 lands at 200, at half the height. Only the Began phase is sent, so the
        // value has to change as the finger goes down, without a drag or a release.
        const ui::Rect r = scene.find("VolumeSlider")->get<ui::Element>()->pixelRect();
        engine::InputSnapshot input;
        input.touches.push_back({0, engine::TouchPhase::Began, {r.x + t * r.w, r.y + r.h / 2}});
        engine.frame(frameSeconds, std::move(input));
    }
};

TEST_F(OptionsTest, OpeningStoresOrTakesTheMasterVolume) {
    struct Case {
        const char* what;
        std::optional<engine::Preferences::Value> before;
        float slider;
    };
    const Case cases[] = {
        {"first opening: the slider's own value", std::nullopt, 1.0f},
        {"a stored volume", 0.3f, 0.3f},
        {"a stored text", std::string("loud"), 1.0f},
        {"a volume out of range", 7.0f, 1.0f},
    };
    for (const Case& c : cases) {
        // Each case gets its own fixture, so neither the stored volume nor an open panel carries
        // over from the case before.
        skxtest::FrontendFixture f;
        // The lambda is instantiated for every type the preference value can hold, and if
        // constexpr keeps just the matching setter. With nullopt nothing is written, so the key
        // stays absent.
        if (c.before) std::visit([&](const auto& v) {
            using V = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<V, float>) f.engine.prefs().setFloat("volume", v);
            if constexpr (std::is_same_v<V, std::string>) f.engine.prefs().setString("volume", v);
        }, *c.before);
        f.frames(2);
        ASSERT_TRUE(f.pressWorld("options")) << c.what;
        f.frames(1);
        // The store and the slider must agree exactly. 0.3 passes through unchanged, while 7.0 and
        // the text both end as 1.0 in the preferences too, not just on the slider.
        EXPECT_EQ(f.engine.prefs().floatValue("volume"), c.slider) << c.what;
        EXPECT_EQ(f.scene.find("VolumeSlider")->get<ui::Slider>()->value(), c.slider) << c.what;
    }
}

TEST_F(OptionsTest, TheSliderStoresInTheFrameItMovesAndOnlyTheCrawlerFollowsAtOnce) {
    openOptions();
    const float demoBefore = volumeOf("Segment");
    EXPECT_FLOAT_EQ(demoBefore, 0.5f);
    touchSlider(0.25f);
    ASSERT_TRUE(stored());
    EXPECT_NEAR(*stored(), 0.25f, 1e-4f) << "stored in the same frame";
    // The crawler's own level is 0.5, so a master volume of 0.25 gives 0.125. MasterMind stays at
    // its 0.5 in the same frame.
    EXPECT_NEAR(volumeOf("Segment"), 0.5f * 0.25f, 1e-4f) << "the demo crawler follows";
    EXPECT_FLOAT_EQ(volumeOf("MasterMind"), 0.5f) << "an existing sound keeps its volume";

    ASSERT_TRUE(press("back"));
    frames(1);
    EXPECT_EQ(panel(), nullptr);
    ASSERT_TRUE(pressWorld("startGame"));
    frames(10);
    ASSERT_NE(scene.find("Ship(Clone)"), nullptr);
    // The ship did not exist when the slider moved. Its 0.7 is scaled as its sound is made, giving
    // 0.175.
    EXPECT_NEAR(volumeOf("Ship(Clone)"), 0.7f * 0.25f, 1e-4f) << "a sound made afterwards takes it";
}

TEST_F(OptionsTest, TheAutoFireToggleStoresItsStateAndShowsItNextTime) {
    openOptions();
    EXPECT_EQ(engine.prefs().intValue("AutoFire"), 1) << "first run: auto-fire";
    EXPECT_TRUE(autoFireToggle().isOn());
    ASSERT_TRUE(press("autofire"));
    EXPECT_EQ(engine.prefs().intValue("AutoFire"), 0);
    ASSERT_TRUE(press("resume"));
    frames(1);
    ASSERT_TRUE(pressWorld("options"));
    frames(1);
    // This toggle belongs to the newly opened panel, so its off state has to come from the stored
    // 0.
    EXPECT_FALSE(autoFireToggle().isOn());
}

TEST_F(OptionsTest, BackAndResumeCloseThePanelAndTheTitleButtonOpensOnlyOne) {
    for (const char* action : {"back", "resume"}) {
        skxtest::FrontendFixture f;
        f.frames(2);
        ASSERT_TRUE(f.pressWorld("options"));
        // Both presses come before the next frame, so the second one meets a panel that has only
        // just been opened.
        ASSERT_TRUE(f.pressWorld("options"));
        f.frames(1);
        int open = 0;
        // find() returns a single object and would hide a duplicate, so the objects are counted by
        // name.
        for (engine::Object* o : f.scene.objects()) open += o->name() == "OptionsPanel(Clone)" ? 1 : 0;
        EXPECT_EQ(open, 1) << action;
        ASSERT_TRUE(f.press(action)) << action;
        f.frames(1);
        EXPECT_EQ(f.scene.find("OptionsPanel(Clone)"), nullptr) << action;
        EXPECT_TRUE(f.gc().gameOver) << action << ": still on the title";
    }
}

}  // namespace
