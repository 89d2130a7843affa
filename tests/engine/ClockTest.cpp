// Fixed-step accumulation and the clocks read inside it.
#include <gtest/gtest.h>

#include "tests/engine/EngineFixture.h"

using namespace engine;

namespace {

// Reads the clock from inside fixedUpdate, where time() and deltaTime() must give the values of
// the fixed step and not those of the frame around it.
class StepCounter : public ComponentOf<StepCounter> {
public:
    void fixedUpdate() override {
        ++fixedSteps;
        timesInFixed.push_back(time().time());
        deltaInFixed = time().deltaTime();
    }
    void update() override { ++updates; }
    int fixedSteps = 0;
    int updates = 0;
    std::vector<float> timesInFixed;
    float deltaInFixed = 0;
};

struct Rate {
    double fps;
    int frames;
    int expectedSteps;
};

class FixedStepRate : public ::testing::TestWithParam<Rate> {};

TEST_P(FixedStepRate, StepsMatchGameTime) {
    skxtest::EngineFixture f;
    Object& o = f.scene.create("counter");
    auto& counter = o.add<StepCounter>();
    f.frames(GetParam().frames, 1.0 / GetParam().fps);
    EXPECT_EQ(counter.fixedSteps, GetParam().expectedSteps);
}

// With a step of 0.02 s, 6 frames at 60 fps make 0.1 s and 5 steps, and 144 frames at 144 fps make
// 1 s and 50 steps. Each row ends exactly on a step boundary, so a rounding error in the
// accumulated time would show as a step too few or too many.
INSTANTIATE_TEST_SUITE_P(Rates, FixedStepRate,
                         ::testing::Values(Rate{60, 6, 5}, Rate{60, 600, 500}, Rate{144, 144, 50}, Rate{30, 3, 5},
                                           Rate{50, 100, 100}));

TEST(Clock, GameClockInsideAFixedStepIsTheFixedTime) {
    skxtest::EngineFixture f;
    auto& counter = f.scene.create("counter").add<StepCounter>();
    f.frames(6, 1.0 / 60.0);
    ASSERT_EQ(counter.timesInFixed.size(), 5u);
    for (std::size_t i = 0; i < counter.timesInFixed.size(); ++i) {
        // The first step already sees 0.02 and the fifth 0.10: the clock shows the end of the step
        // being run.
        EXPECT_FLOAT_EQ(counter.timesInFixed[i], 0.02f * static_cast<float>(i + 1));
    }
    EXPECT_FLOAT_EQ(counter.deltaInFixed, 0.02f);
    EXPECT_FLOAT_EQ(f.engine.time().deltaTime(), 1.0f / 60.0f) << "outside the step: the frame duration";
    EXPECT_EQ(f.engine.time().frameCount(), 6u);
}

TEST(Clock, SceneClockRestartsOnSceneLoadAndStallsAreCapped) {
    skxtest::EngineFixture f;
    // loadScene(0) needs a scene registered at index 0; an empty builder is enough.
    f.engine.addScene([](Engine&, Scene&) {});
    f.frames(30, 0.1);
    f.engine.loadScene(0);
    EXPECT_FLOAT_EQ(f.engine.time().sceneTime(), 0.0f);
    f.frames(1, 0.1);
    EXPECT_NEAR(f.engine.time().sceneTime(), 0.1f, 1e-6);
    // Game time moves on by a third of a second, real time by the full 5 s, which makes 3.0 + 0.1
    // + 5.0 = 8.1.
    f.engine.frame(5.0, {});  // a long stall counts as the maximum frame duration
    EXPECT_NEAR(f.engine.time().deltaTime(), 1.0f / 3.0f, 1e-6);
    EXPECT_NEAR(f.engine.time().realtime(), 3.0f + 0.1f + 5.0f, 1e-4) << "real time is not capped";
}

}  // namespace
