// Smooth drawing of fixed-step movers: drawn between their last two steps, while their
// positions stay where the steps put them.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/render/SpriteRenderer.h"
#include "engine/time/StepInterpolation.h"
#include "tests/engine/EngineFixture.h"

namespace {

using engine::Object;

// Moves one unit to the right every fixed step.
class Stepper : public engine::ComponentOf<Stepper> {
public:
    void fixedUpdate() override { object().setPosition(object().position() + engine::Vec3{1, 0, 0}); }
};

// Keeps the centres of the quads it is asked to draw.
class QuadRecorder : public platform::Renderer {
public:
    std::vector<float> centresX;
    int width() const override { return 100; }
    int height() const override { return 100; }
    platform::TextureId createTexture(const platform::Image&) override { return 1; }
    void destroyTexture(platform::TextureId) override {}
    void clear(platform::Tint) override { centresX.clear(); }
    void draw(const platform::Quad& q) override { centresX.push_back(q.centerX); }
    void fillRect(float, float, float, float, platform::Tint) override {}
    void drawText(const std::string&, float, float, float, platform::Tint, platform::TextAlign) override {}
    void present() override {}
    bool screenshot(const std::string&) override { return false; }
};

struct Movers : skxtest::EngineFixture {
    Movers() {
        engine::Sprite dot;
        dot.name = "dot";
        dot.image.width = dot.image.height = 1;
        dot.image.rgba.assign(4, 255);
        engine.sprites().add(std::move(dot));
    }
    Object& mover(bool smooth) {
        Object& o = scene.create(smooth ? "smooth" : "stepped");
        o.add<engine::SpriteRenderer>(engine.sprites().get("dot"));
        o.add<Stepper>();
        if (smooth) o.add<engine::StepInterpolation>();
        scene.start(o);
        return o;
    }
};

TEST(StepInterpolation, At144FramesASecondAMoverIsDrawnFurtherOnEveryFrameBetweenItsSteps) {
    Movers t;
    Object& smooth = t.mover(true);
    Object& stepped = t.mover(false);
    QuadRecorder screen;
    // Frame k ends at k/144 s, after floor(k · 50/144) steps of 0.02 s. Drawn one step
    // behind the game clock, the mover stands at k · 50/144 − 1: 0.3472 further each frame.
    struct Row {
        int frame;
        float stepped;  // position after the frame's steps
        float drawn;
    };
    const Row rows[] = {{3, 1, 0.041667f}, {4, 1, 0.388889f}, {5, 1, 0.736111f},
                        {6, 2, 1.083333f}, {7, 2, 1.430556f}, {8, 2, 1.777778f}};
    int frame = 0;
    for (const Row& r : rows) {
        while (frame < r.frame) t.frames(1, 1.0 / 144.0), ++frame;
        EXPECT_FLOAT_EQ(smooth.position().x, r.stepped) << "frame " << r.frame << ": logic keeps the step";
        EXPECT_NEAR(t.engine.drawnPosition(smooth).x, r.drawn, 1e-4) << "frame " << r.frame;
        EXPECT_FLOAT_EQ(t.engine.drawnPosition(stepped).x, r.stepped) << "frame " << r.frame;
        // The renderer draws there: no camera, so 5 units above and below the centre of
        // a 100-pixel screen, 10 pixels a unit, x = 0 at pixel 50.
        t.engine.render(screen);
        ASSERT_EQ(screen.centresX.size(), 2u);
        EXPECT_NEAR(screen.centresX[0], 50 + 10 * r.drawn, 1e-3) << "frame " << r.frame;
        EXPECT_NEAR(screen.centresX[1], 50 + 10 * r.stepped, 1e-3) << "frame " << r.frame;
    }
}

TEST(StepInterpolation, NotYetSteppedOrMovedSinceItsStepAMoverIsDrawnWhereItIs) {
    Movers t;
    Object& smooth = t.mover(true);
    t.frames(1, 1.0 / 144.0);  // no step yet
    EXPECT_FLOAT_EQ(t.engine.drawnPosition(smooth).x, 0);
    t.frames(3, 1.0 / 144.0);
    ASSERT_NE(t.engine.drawnPosition(smooth).x, smooth.position().x);
    smooth.setPosition({7, 3, 0});  // placed by a per-frame script
    EXPECT_FLOAT_EQ(t.engine.drawnPosition(smooth).x, 7);
    EXPECT_FLOAT_EQ(t.engine.drawnPosition(smooth).y, 3);
}

TEST(StepInterpolation, AtTheFixedStepRateEveryFrameIsDrawnOnItsStep) {
    // One step per frame: the clock stands on the step, so the mover is drawn where it
    // stood before it, exactly one step behind, every frame.
    Movers t;
    Object& smooth = t.mover(true);
    for (int k = 1; k <= 5; ++k) {
        t.frames(1, 0.02);
        EXPECT_FLOAT_EQ(smooth.position().x, static_cast<float>(k));
        EXPECT_NEAR(t.engine.drawnPosition(smooth).x, static_cast<float>(k - 1), 1e-4);
    }
}

}  // namespace
