// The splash scene's hand-over and the camera fit on phone and tablet screens.
#include <gtest/gtest.h>

#include "engine/Engine.h"
#include "engine/render/SpriteRenderer.h"
#include "game/frontend/ScreenScale.h"
#include "game/scene/Scenes.h"

namespace {

engine::ScreenInfo screenOf(int w, int h) {
    engine::ScreenInfo s;
    s.width = w;
    s.height = h;
    return s;
}

TEST(Splash, HandsOverToTheGameSceneWhenTheSceneClockReachesSixSeconds) {
    engine::Engine engine({}, {}, 1);
    game::registerScenes(engine, {});
    engine.loadScene(game::splashSceneIndex);
    // A quarter second is exact in binary, so the steps add up without rounding: 20 make 5.0, 23
    // make 5.75 and 24 make exactly 6.0. A step such as 0.1 could miss the boundary by a frame.
    auto quarters = [&](int n) {
        for (int i = 0; i < n; ++i) engine.frame(0.25, {});
    };
    quarters(20);
    EXPECT_EQ(engine.sceneIndex(), game::splashSceneIndex) << "5.0 s";
    quarters(3);
    EXPECT_EQ(engine.sceneIndex(), game::splashSceneIndex) << "5.75 s";
    quarters(1);
    EXPECT_EQ(engine.sceneIndex(), game::gameSceneIndex) << "6.0 s";
    // The load happens within the 24th frame, and the new scene's clock still reads zero when that
    // frame ends.
    EXPECT_FLOAT_EQ(engine.time().sceneTime(), 0.0f) << "the game scene's clock starts at its load";
    EXPECT_NE(engine.scene().find("MasterMind"), nullptr);
}

TEST(ScreenScale, NarrowScreensEnlargeTheHalfHeightSoTheAuthoredWidthStaysInView) {
    struct Case {
        int w, h;
        float expected;
    };
    const float authored = 21;
    // The expected size is 21 times 9/16 times the longer side over the shorter, and never below
    // 21. For 1080 x 2340 that is 21 * 1.21875 = 25.59375; for 1536 x 2048 the factor would be
    // 0.75, so 21 stands. The products are floats from the left, so 2340 / 1080 is not cut to an
    // integer.
    const Case cases[] = {
        {1080, 2340, authored * 0.5625f * 2340 / 1080},  // 19.5:9 phone
        {2340, 1080, authored * 0.5625f * 2340 / 1080},  // the same phone on its side
        {1080, 1920, authored},                          // exactly 9:16
        {1536, 2048, authored},                          // 3:4 tablet
        {0, 0, authored},                                // no screen yet
    };
    for (const Case& c : cases) {
        engine::Engine engine({}, {}, 1);
        engine.input().setScreen(screenOf(c.w, c.h));
        engine.addScene([](engine::Engine&, engine::Scene& scene) {
            engine::Object& camera = scene.create("Main Camera");
            // The size is set before ScreenScale is added, so the authored 21 is in place by the
            // time the component runs.
            camera.add<engine::Camera>().orthographicSize = 21;
            camera.add<game::ScreenScale>();
        });
        engine.loadScene(0);
        engine.frame(1.0 / 60, {});
        EXPECT_NEAR(engine.mainCamera()->orthographicSize, c.expected, 1e-4f) << c.w << " x " << c.h;
    }
}

TEST(ScreenScale, AResizedWindowIsFittedAgainFromTheAuthoredHalfHeight) {
    engine::Engine engine({}, {}, 1);
    engine.input().setScreen(screenOf(1080, 1920));
    game::registerScenes(engine, {});
    engine.loadScene(game::gameSceneIndex);
    engine.frame(1.0 / 60, {});
    EXPECT_FLOAT_EQ(engine.mainCamera()->orthographicSize, 21);
    engine.input().setScreen(screenOf(1080, 2340));
    engine.frame(1.0 / 60, {});
    EXPECT_NEAR(engine.mainCamera()->orthographicSize, 21 * 0.5625f * 2340 / 1080, 1e-4f);
    engine.input().setScreen(screenOf(1920, 1080));
    engine.frame(1.0 / 60, {});
    // The frame before left the camera at 25.59375. 1920 x 1080 needs no enlargement, so a fit
    // that started from the current size would stay there instead of returning to 21.
    EXPECT_FLOAT_EQ(engine.mainCamera()->orthographicSize, 21) << "back to the authored size, not compounded";
}

}  // namespace
