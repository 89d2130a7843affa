// The disruptor's bounces, its wave speeds, its fixed step length and its leaving.
#include <gtest/gtest.h>

#include "engine/audio/AudioSource.h"
#include "game/combat/Disruptor.h"
#include "tests/game/combat/CombatFixture.h"

namespace {

using engine::Object;
using engine::Vec3;

// Holds one ship and one disruptor. The pointers are null until place() has run, so at() and any
// use of d must come after it.
struct Zone : skxtest::CombatFixture {
    Object* ship = nullptr;
    Object* evil = nullptr;
    game::Disruptor* d = nullptr;

    void place(Vec3 disruptorAt, Vec3 shipAt, int wave = 6) {
        // Set before begin() so that the disruptor already finds its wave when it starts.
        gc->x = wave;
        ship = &begin(actor("Ship(Clone)", "Player", shipAt, 2.5f, 2.5f));
        Object& o = actor("Disruptor(Clone)", "evil", disruptorAt, 2, 1);
        o.add<engine::AudioSource>("buzz");
        d = &o.add<game::Disruptor>();
        evil = &begin(o);
    }
    // One frame holding exactly one fixed step.
    void step() { engine.frame(engine.time().fixedDeltaTime(), {}); }
    Vec3 at() const { return evil->position(); }
};

TEST(Disruptor, VerticalBouncesKeepItInTheShipsHalfOfTheZone) {
    struct Row {
        const char* what;
        float y;
        float speedY;
        float shipY;
        bool turns;
    };
    // The rows bracket each turning height by 0.1 on both sides: -7 at the top, -17 at the bottom
    // and -12 for the line between the halves. At that line the outcome also depends on which side
    // the ship is.
    const Row rows[] = {
        {"above the top, rising", -6.9f, 0.25f, -8, true},
        {"below the top, rising, ship above the line", -7.1f, 0.25f, -8, false},
        {"below the bottom, falling", -17.1f, -0.25f, -15, true},
        {"above the bottom, falling, ship below the line", -16.9f, -0.25f, -15, false},
        {"above the line, rising, ship below it", -11.9f, 0.25f, -15, true},
        {"above the line, falling, ship below it", -11.9f, -0.25f, -15, false},
        {"below the line, falling, ship above it", -12.1f, -0.25f, -9, true},
        {"below the line, rising, ship above it", -12.1f, 0.25f, -9, false},
        {"below the line, falling, ship below too", -14, -0.25f, -15, false},
    };
    for (const Row& r : rows) {
        Zone t;
        t.place({0, r.y, 0}, {0, r.shipY, 0});
        // Assigned after place(), so it replaces whatever speed the start left.
        t.d->speedY = r.speedY;
        t.step();
        const float expected = r.turns ? -r.speedY : r.speedY;
        EXPECT_FLOAT_EQ(t.d->speedY, expected) << r.what;
        // A turn takes effect within the same step: from -6.9 rising at 0.25 the disruptor ends at
        // -7.15, not -6.65. The default wave 6 has factor 1, so the speed is the whole step.
        EXPECT_NEAR(t.at().y, r.y + expected, 1e-5) << r.what;
    }
}

TEST(Disruptor, AVerticalBounceAimsAtTheShipsSide) {
    struct Row {
        float shipX;
        float speedXBefore;
        float speedXAfter;
    };
    // Starting at -6.9 while rising forces the bounce in each row. In the last row both are at x
    // 0, and a leftward speed stays leftward.
    const Row rows[] = {{5, -0.5f, 0.5f}, {-5, 0.5f, -0.5f}, {0, -0.5f, -0.5f}};
    for (const Row& r : rows) {
        Zone t;
        t.place({0, -6.9f, 0}, {r.shipX, -8, 0});
        t.d->speedX = r.speedXBefore;
        t.step();
        EXPECT_FLOAT_EQ(t.d->speedX, r.speedXAfter) << "ship at x " << r.shipX;
    }
}

TEST(Disruptor, SpawnedAtTheRightItReversesAtTheFirstStepPastTheSide) {
    struct Row {
        int wave;
        int reversingStep;  // 1-based step that finds x > 10.53282
    };
    const Row rows[] = {{2, 3}, {6, 3}, {1, 4}};  // 10, 10.3, 10.6 / 10, 10.5, 11 / 10, 10.25, 10.5, 10.75
    for (const Row& r : rows) {
        Zone t;
        // From -8 the climb in these few steps stays below the turn at -7, so the change of speedY
        // checked at the end comes from the side bounce alone.
        t.place({10, -8, 0}, {0, -11, 0}, r.wave);
        float mod = game::disruptorWaveFactor(r.wave);
        // The side is checked before the move: in wave 6 the steps start at 10, 10.5 and 11, and
        // the third one turns and ends back at 10.5.
        for (int i = 1; i <= r.reversingStep; ++i) {
            const float before = t.at().x;
            t.step();
            const bool reversed = t.d->speedX < 0;
            EXPECT_EQ(reversed, i == r.reversingStep) << "wave " << r.wave << " step " << i;
            EXPECT_NEAR(t.at().x, before + (reversed ? -0.5f : 0.5f) * mod, 1e-5);
        }
        // The side bounce aims it vertically at the ship, which is below it.
        EXPECT_FLOAT_EQ(t.d->speedY, -0.25f) << "wave " << r.wave;
    }
}

TEST(Disruptor, WaveFactorsSetTheStepLength) {
    struct Row {
        int wave;
        float factor;
    };
    const Row rows[] = {{1, 0.5f}, {2, 0.6f}, {3, 0.7f}, {4, 0.8f}, {5, 0.9f}, {6, 1.0f}, {9, 1.0f}, {0, 1.0f}};
    for (const Row& r : rows) {
        EXPECT_FLOAT_EQ(game::disruptorWaveFactor(r.wave), r.factor) << "wave " << r.wave;
        Zone t;
        // At -9 and rising, with the ship in the same half, nothing turns, so the move shows the
        // bare factor: wave 3 ends at x 0.35 and y -8.825.
        t.place({0, -9, 0}, {0, -8, 0}, r.wave);
        t.step();
        EXPECT_FLOAT_EQ(t.d->mod, r.factor);
        EXPECT_NEAR(t.at().x, 0.5f * r.factor, 1e-5) << "wave " << r.wave;
        EXPECT_NEAR(t.at().y, -9 + 0.25f * r.factor, 1e-5) << "wave " << r.wave;
    }
    // Wave 2, the first with disruptors: 0.3 across and 0.15 up a step; from wave 6, 0.5 and 0.25.
    EXPECT_NEAR(0.5f * game::disruptorWaveFactor(2), 0.3f, 1e-6);
    EXPECT_NEAR(0.25f * game::disruptorWaveFactor(2), 0.15f, 1e-6);
}

TEST(Disruptor, TheStepLengthDoesNotDependOnTheStepDuration) {
    for (float seconds : {0.02f, 0.01f, 0.05f}) {
        Zone t;
        // step() reads this value for its frame length, so a frame still holds one step at each
        // duration. Speeds are therefore units per step, not per second.
        t.engine.clock().setFixedDeltaTime(seconds);
        t.place({0, -9, 0}, {0, -8, 0}, 2);
        t.step();
        EXPECT_NEAR(t.at().x, 0.3f, 1e-5) << seconds << " s steps";
        EXPECT_NEAR(t.at().y, -8.85f, 1e-5) << seconds << " s steps";
    }
}

TEST(Disruptor, ItLeaves075SecondsAfterTheHitOrTheShipsDeparture) {
    for (bool shipLeaves : {false, true}) {
        Zone t;
        t.place({0, -9, 0}, {0, -11, 0});
        t.step();
        if (shipLeaves) {
            t.scene.remove(*t.ship);
        } else {
            t.gc->nextLevelorHit = true;
        }
        t.step();  // a removed ship is still there until its frame ends
        // Taken after that step, because the disruptor can still move in it while the departing
        // ship is found.
        const Vec3 frozen = t.at();
        // The ref can still be tested once the disruptor is gone, when it reads false.
        engine::ObjectRef ref = t.evil->ref();
        for (int i = 0; i < 35; ++i) t.step();  // 0.72 s in
        ASSERT_TRUE(ref) << (shipLeaves ? "ship gone" : "player hit");
        EXPECT_EQ(t.at(), frozen) << "it stands still meanwhile";
        // This makes 41 steps since the hit (0.82 s), or 40 since the ship was gone (0.80 s), both
        // past 0.75 s.
        for (int i = 0; i < 5; ++i) t.step();
        EXPECT_FALSE(ref) << (shipLeaves ? "ship gone" : "player hit");
    }
}

TEST(Disruptor, ItBuzzesEverySixteenSteps) {
    Zone t;
    t.engine.loadAssets(SKX_SOURCE_ASSETS);
    t.place({0, -9, 0}, {0, -11, 0});
    // 64 steps are four whole periods of 16, so four plays are due wherever in the period the buzz
    // falls.
    for (int i = 0; i < 64; ++i) t.step();
    EXPECT_EQ(t.engine.audio().playCount(), 4u);
}

}  // namespace
