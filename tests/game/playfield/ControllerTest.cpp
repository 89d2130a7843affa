// The controller's waves, hits, RoboNuke, points, disruptor pacing, colour cycling and
// preference reads, with stand-in templates so every spawn can be counted.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/storage/Preferences.h"
#include "tests/game/playfield/PlayfieldFixture.h"

namespace {

using skxtest::ControllerFixture;

// Drives a GameController frame by frame through ControllerFixture and judges it by its public
// fields and by the number of clones in the scene. Some tests play real waves with playToWave;
// others set fields such as x, hit or disruptorsOn directly to reach a state at once. Tests that
// compare frame rates build a new ControllerFixture for each rate, so no clock or phase carries
// over from one rate to the next.
class ControllerTest : public ::testing::Test, public ControllerFixture {
protected:
    // Starts a game and plays until wave `x` has spawned; each wave is cleared in turn.
    void playToWave(int x) {
        gc->startGame();
        frames(3);
        while (gc->x < x) {
            clearWave();
            frames(3);
        }
        // The loop stops at the first wave number that is not below x, so this catches a wave
        // count that jumped past it.
        ASSERT_EQ(gc->x, x);
    }
};

TEST_F(ControllerTest, EachWaveSpawnsItsCrawlerAndExtraPieces) {
    struct Row {
        int x;
        const char* crawler;
        int extraHeads;
        int roboNukes;
        bool disruptorsOn;
    };
    const Row rows[] = {{1, "TheMachine(Clone)", 0, 0, false},
                        {2, "TheFasterMachine(Clone)", 1, 0, true},
                        {3, "TheMachine(Clone)", 1, 1, true},
                        {5, "TheMachine(Clone)", 2, 1, true},
                        {8, "TheFasterMachine(Clone)", 4, 1, true}};
    gc->startGame();
    frames(3);
    // One game runs on through the whole table, so the rows must stay in ascending wave order.
    // Waves between two rows, such as 4, 6 and 7, are cleared without being checked.
    for (const Row& row : rows) {
        while (gc->x < row.x) {
            clearWave();
            frames(3);
        }
        ASSERT_EQ(gc->x, row.x);
        EXPECT_EQ(count(row.crawler), 1) << "wave " << row.x;
        // A sum of one proves that the other kind of crawler is absent, which the count above
        // cannot show alone.
        EXPECT_EQ(count("TheMachine(Clone)") + count("TheFasterMachine(Clone)"), 1) << "wave " << row.x;
        EXPECT_EQ(count("NewEnemy(Clone)"), row.extraHeads) << "wave " << row.x;
        EXPECT_EQ(count("RoboNuke(Clone)"), row.roboNukes) << "wave " << row.x;
        EXPECT_EQ(gc->disruptorsOn, row.disruptorsOn) << "wave " << row.x;
        EXPECT_FALSE(gc->gameOver);
        EXPECT_FALSE(gc->newGame);
    }
}

TEST_F(ControllerTest, AHitReplaysTheSameWaveWithItsExtraPieces) {
    playToWave(5);
    // Read before the hit, because the last check expects the replay to lower it by exactly 0.5.
    const float xFactorBefore = gc->xFactor;
    gc->shipHit();
    EXPECT_TRUE(gc->nextLevelorHit);
    EXPECT_EQ(gc->hit, 1);
    EXPECT_EQ(count("Lives(Clone)"), 1) << "the lives message follows the first hit";
    scene.remove(*scene.find("Ship(Clone)"));  // the ship leaves after its hit
    clearWave();
    frames(60);  // 1 s: still no new ship, no new wave
    EXPECT_EQ(count("Ship(Clone)"), 0);
    frames(60);  // past 1.5 s: a ship, then the same wave again
    EXPECT_EQ(count("Ship(Clone)"), 1);
    EXPECT_EQ(gc->x, 5);
    EXPECT_EQ(count("TheMachine(Clone)"), 1);
    EXPECT_EQ(count("NewEnemy(Clone)"), 2);
    EXPECT_EQ(count("RoboNuke(Clone)"), 1);
    EXPECT_FALSE(gc->nextLevelorHit);
    EXPECT_FLOAT_EQ(gc->xFactor, xFactorBefore - 0.5f);
}

TEST_F(ControllerTest, RoboNukeIsPlacedOverTheDensestColumnAndTrimmedByWave) {
    // Three hedges stand near 4 and three near 9, which makes the tie that the check below speaks
    // of. The four at 11 are more, yet the nuke is still expected at 9.3, the last hedge of the
    // second group.
    for (float x : {-2.0f, 4.0f, 4.2f, 4.4f, 9.0f, 9.1f, 9.3f, 11.0f, 11.0f, 11.0f, 11.0f}) {
        scene.create("Hedge").setPosition({x, 0, 0});
        // Relies on create() putting the new object last in the scene's list, so back() is the
        // hedge made just above.
        scene.objects().back()->setTag("Wall");
    }
    struct Row {
        int x;
        std::size_t children;
    };
    for (Row row : {Row{3, 3}, Row{4, 4}, Row{7, 4}}) {
        gc->x = row.x;
        gc->spawnRoboNuke();
        engine::Object* nuke = scene.find("RoboNuke(Clone)");
        ASSERT_NE(nuke, nullptr);
        EXPECT_FLOAT_EQ(nuke->position().x, 9.3f) << "the later of two equal columns";
        EXPECT_FLOAT_EQ(nuke->position().y, 21.5f) << "the template's own height";
        // The children are counted only after a frame has run, so the trimming may happen after
        // the spawn call itself.
        frames(1);
        EXPECT_EQ(nuke->children().size(), row.children) << "wave " << row.x;
        // The name shows which end is trimmed: with three children the front one is "Nuke1", so
        // "Nuke0" went; with four it is still "Nuke0".
        EXPECT_EQ(nuke->children().front()->name(), "Nuke" + std::to_string(4 - row.children));
        // The old nuke must be gone before the next pass, or find() could return it instead of the
        // new one.
        scene.remove(*nuke);
        frames(1);
    }
}

TEST_F(ControllerTest, FiftyPointAwardsCountOneHedgePerTwo) {
    struct Step {
        int points;
        int hedgeAwardStep;
        int hedgesDestroyed;
        int disruptorsShot;
        int score;
    };
    // The steps share one running state. The first 50 sets the half step to 1 and the second
    // clears it and counts a hedge; 150 changes only the score. After the next 50, the 300 counts
    // a disruptor and leaves the half step at 1, so the following 50 completes the second hedge.
    const Step steps[] = {{50, 1, 0, 0, 50},   {50, 0, 1, 0, 100},  {150, 0, 1, 0, 250},
                          {50, 1, 1, 0, 300},  {300, 1, 1, 1, 600}, {50, 0, 2, 1, 650},
                          {200, 0, 2, 1, 850}};
    for (const Step& s : steps) {
        gc->addPoints(s.points, false);
        EXPECT_EQ(gc->hedgeAwardStep, s.hedgeAwardStep) << "after " << s.points << " to " << s.score;
        EXPECT_EQ(gc->hedgesDestroyed, s.hedgesDestroyed) << "after " << s.points << " to " << s.score;
        EXPECT_EQ(gc->disruptorsShot, s.disruptorsShot);
        EXPECT_EQ(gc->score, s.score);
    }
}

TEST_F(ControllerTest, DisruptorFollowsTheShipAfterThreeAndThreeQuarterSecondsAtAnyFrameRate) {
    // 225 frames at 60 a second: the first frame at or past 3.75 s of scene clock.
    for (double fps : {60.0, 144.0, 30.0, 240.0}) {
        // Rounds up to whole frames: 3.75 s is 225 frames at 60 a second and 540 at 144, while
        // 112.5 at 30 becomes 113.
        const int due = static_cast<int>(std::ceil(3.75 * fps));
        ControllerFixture f;
        f.gc->gameOver = false;
        f.gc->disruptorsOn = true;
        f.frames(3, 1 / fps);  // ship placed, wave due, wave started: the phase restarts
        ASSERT_EQ(f.count("Ship(Clone)"), 1);
        ASSERT_EQ(f.gc->x, 1);
        // Stops one frame short, so the single frame that follows pins the spawn to an exact
        // frame, neither early nor late.
        f.frames(due - 1, 1 / fps);
        EXPECT_EQ(f.count("Disruptor(Clone)"), 0) << fps << " fps, frame " << due - 1;
        f.frames(1, 1 / fps);
        ASSERT_EQ(f.count("Disruptor(Clone)"), 1) << fps << " fps, frame " << due;
        engine::Object* d = f.scene.find("Disruptor(Clone)");
        // The disruptor may enter from either side, so only the distance from the centre is
        // checked.
        EXPECT_EQ(std::abs(d->position().x), 10.0f);
        EXPECT_EQ(d->position().y, -8.0f);
        // The next one follows 3.75 s after this one is gone (it is gone at the end of the
        // next frame, which still restarts the phase).
        f.frames(10, 1 / fps);
        f.scene.remove(*d);
        // The frame that takes the old disruptor away is one of these, so the phase is still one
        // frame short. At 60 frames a second the next one comes on frame 226 after the removal.
        f.frames(due, 1 / fps);
        EXPECT_EQ(f.count("Disruptor(Clone)"), 0) << fps << " fps";
        f.frames(1, 1 / fps);
        EXPECT_EQ(f.count("Disruptor(Clone)"), 1) << fps << " fps";
    }
}

TEST_F(ControllerTest, DisruptorPhaseReadsAsAt60FramesASecond) {
    // sTime is what 0.04 a frame would give at 60 frames a second, at any frame rate.
    for (double fps : {30.0, 60.0, 144.0, 240.0}) {
        ControllerFixture f;
        f.gc->gameOver = false;
        f.frames(3, 1 / fps);
        // At 60 frames a second this is 60 times 0.04, the 2.4 expected below; other rates must
        // reach the same sum in one second.
        const int frames = static_cast<int>(fps);  // one second
        f.frames(frames, 1 / fps);
        EXPECT_NEAR(f.gc->sTime, 2.4f, 1e-4f) << fps << " fps";
    }
}

TEST_F(ControllerTest, NoDisruptorBeforeTheFirstEvenWave) {
    playToWave(1);
    // Ten seconds is more than twice the 3.75 s interval, so a disruptor would have had time to
    // appear if wave 1 allowed it.
    frames(600);
    EXPECT_EQ(count("Disruptor(Clone)"), 0);
}

TEST_F(ControllerTest, TitleLoopAdvancesTheSchemeOncePerThreeSceneSeconds) {
    for (double fps : {17.0, 30.0, 60.0, 144.0, 240.0}) {
        ControllerFixture f;
        // Ten whole periods of 3 s plus half a second of margin, so rounding at any of these rates
        // cannot move the tenth advance out of the run.
        const int frames = static_cast<int>(std::ceil(30.5 * fps));
        f.frames(frames, 1 / fps);
        EXPECT_EQ(f.gc->x, 10) << fps << " fps";
        EXPECT_EQ(f.gc->scheme(), 2) << fps << " fps";
    }
}

TEST_F(ControllerTest, ContinuePanelComesOnlyAfterOneSecondAndOnlyOnce) {
    playToWave(2);
    // With two hits already counted, the next shipHit() is the third, the one that leads to the
    // panel instead of a lives message.
    gc->hit = 2;
    gc->shipHit();
    EXPECT_EQ(count("Lives(Clone)"), 0) << "no lives message after the third hit";
    frames(59);
    EXPECT_EQ(count("Box(Clone)"), 0);
    // Frames 60 to 62 carry the clock past one second, where 59 frames had left it just short.
    frames(3);
    EXPECT_EQ(count("Box(Clone)"), 1);
    frames(60);
    EXPECT_EQ(count("Box(Clone)"), 1) << "the panel carries the buttons tag";
    gc->continueGame();
    // Continuing takes the third hit back, so the next hit would again be the third.
    EXPECT_EQ(gc->hit, 2);
    EXPECT_TRUE(gc->waveDue);
    gc->endGame();
    EXPECT_TRUE(gc->gameOver);
    EXPECT_EQ(gc->xFactor, 0);
    EXPECT_FALSE(gc->disruptorsOn);
}

TEST_F(ControllerTest, PreferenceValuesOfTheWrongTypeOrRangeReadAsAbsent) {
    using Value = engine::Preferences::Value;
    struct Row {
        const char* what;
        std::optional<Value> ship;
        int shipSprite;
        int storedShip;
    };
    // The last two columns are the sprite the controller ends up with and what "Ship" reads as
    // afterwards. Only 7 comes through; 11, -1, the float and the text end up as 0, like a missing
    // entry.
    const Row rows[] = {{"absent", std::nullopt, 0, 0},
                        {"valid", Value{7}, 7, 7},
                        {"too large", Value{11}, 0, 0},
                        {"negative", Value{-1}, 0, 0},
                        {"a float", Value{3.0f}, 0, 0},
                        {"text", Value{std::string("ship")}, 0, 0}};
    for (const Row& row : rows) {
        engine::Engine e{{}, {}, 1};
        // An empty optional seeds nothing, which makes the "absent" row. Otherwise the visitor is
        // compiled once per stored type and keeps only the setter for that type.
        if (row.ship) std::visit([&](const auto& v) {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, int>) e.prefs().setInt("Ship", v);
            if constexpr (std::is_same_v<T, float>) e.prefs().setFloat("Ship", v);
            if constexpr (std::is_same_v<T, std::string>) e.prefs().setString("Ship", v);
        }, *row.ship);
        engine::Object& master = e.scene().create("MasterMind");
        auto& controller = master.add<game::GameController>();
        // The entry has to be seeded before this point, since the checks look at the controller
        // right after its start, with no frame run.
        e.scene().start(master);
        EXPECT_EQ(controller.shipSprite, row.shipSprite) << row.what;
        EXPECT_EQ(e.prefs().intValue("Ship"), row.storedShip) << row.what;
    }
}

}  // namespace
