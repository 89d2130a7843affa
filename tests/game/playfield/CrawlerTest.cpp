// Crawler segments: joining the chain, promotion after a kill, the hit freeze, turning.
#include <gtest/gtest.h>

#include <vector>

#include "engine/Engine.h"
#include "game/playfield/CrawlerSegment.h"
#include "game/playfield/CrawlerWave.h"
#include "game/playfield/GameController.h"

namespace {

using engine::Object;
using game::CrawlerSegment;

// Builds small crawlers from templates, spawns them into a scene with a started GameController,
// and moves time on in fixed steps. spawnWave hands back the spawned container, whose children are
// the segments under test, and steps() then lets them link up, move and react. Tests read segment
// state through seg(), and set controller or segment flags directly to bring on a hit, a new game
// or a drop.
class CrawlerTest : public ::testing::Test {
protected:
    engine::Engine engine{{}, {}, 3};
    engine::Scene& scene = engine.scene();
    game::GameController* gc = nullptr;
    const Object* hedge = nullptr;

    CrawlerTest() {
        Object& master = scene.create("MasterMind");
        gc = &master.add<game::GameController>();
        gc->gameOver = false;  // no title loop, no demo crawler
        scene.start(master);
        Object& h = engine.templates().make("Hedge");
        h.setTag("Wall");
        hedge = &h;
    }

    // A wave container with segments at these x (in this child order) on row y.
    Object& spawnWave(const std::vector<float>& xs, float y = 5.5f, float speed = 5) {
        Object& wave = engine.templates().make("Wave");
        wave.add<game::CrawlerWave>();
        for (float x : xs) {
            Object& s = engine.templates().make("Segment", &wave);
            s.transform().setLocalPosition({x, y, 0});
            auto& c = s.add<CrawlerSegment>();
            c.speed = speed;
            // The hedge template is what a shot segment leaves behind, so it must be set before a
            // test calls killMe().
            c.wall = hedge;
        }
        // Spawned at the origin without rotation, so the local x and y given above are also the
        // scene positions.
        return scene.spawn(wave, {0, 0, 0}, 0);
    }
    static CrawlerSegment& seg(const Object* o) { return *o->get<CrawlerSegment>(); }
    void steps(int n) {
        // One frame of 0.02 s holds one fixed step, so a count of steps is also a time: 50 steps
        // make a second.
        for (int i = 0; i < n; ++i) engine.frame(0.02, {});
    }
};

TEST_F(CrawlerTest, RightmostSegmentIsTheHeadAndEachFollowsItsRightNeighbour) {
    // The order is mixed so that child order cannot pass for position order. The x values are the
    // distinct whole numbers 0 to 4, because they serve as indexes into byX below.
    Object& wave = spawnWave({2, 0, 4, 1, 3});
    std::vector<Object*> byX(5);
    for (Object* s : wave.children()) byX[static_cast<std::size_t>(s->position().x)] = s;
    EXPECT_EQ(byX[4]->tag(), "Head");
    EXPECT_FALSE(seg(byX[4]).inFront);
    // Checks the links in both directions for the four followers; the two ends of the chain,
    // without a front or a back, are checked outside the loop.
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(byX[i]->tag(), "Tail") << "x " << i;
        EXPECT_EQ(seg(byX[i]).inFront.get(), byX[i + 1]) << "x " << i;
        EXPECT_EQ(seg(byX[i + 1]).behind.get(), byX[i]) << "x " << i;
    }
    EXPECT_FALSE(seg(byX[0]).behind);
}

TEST_F(CrawlerTest, BodyStartsAfterDelayStepsAndReplaysTheHeadsPath) {
    Object& wave = spawnWave({0, 1});
    Object* body = wave.children()[0];
    Object* head = wave.children()[1];
    std::vector<engine::Vec3> headPath;
    for (int i = 0; i < 30; ++i) {
        steps(1);
        headPath.push_back(head->position());
    }
    EXPECT_TRUE(seg(body).moving);
    // Started after 10 recorded head steps, the body stands where the head stood 10 steps ago.
    EXPECT_FLOAT_EQ(body->position().x, headPath[headPath.size() - 11].x);
    // With 30 recorded positions the newest has index 29 and this one has 19, ten steps older.
    EXPECT_FLOAT_EQ(body->position().y, headPath[headPath.size() - 11].y);
}

TEST_F(CrawlerTest, KillingTheMiddleScoresLeavesAHedgeAndPromotesTheFollower) {
    Object& wave = spawnWave({0, 1, 2});
    Object* back = wave.children()[0];
    Object* middle = wave.children()[1];
    steps(20);
    ASSERT_EQ(middle->tag(), "Tail");
    // Position and direction are copied before the shot, because the middle segment leaves the
    // scene and the follower changes direction.
    const engine::Vec3 at = middle->position();
    const bool leftBefore = seg(back).left;
    seg(middle).killMe();
    seg(middle).killMe();  // a second shot in the same frame finds it already gone
    // A body segment is worth 150, so a second count would read 300; the single wall below
    // likewise shows that only one hedge was left.
    EXPECT_EQ(gc->score, 150);
    std::vector<Object*> walls = scene.findAllWithTag("Wall");
    ASSERT_EQ(walls.size(), 1u);
    EXPECT_FLOAT_EQ(walls[0]->position().x, at.x);
    EXPECT_FLOAT_EQ(walls[0]->position().y, at.y);
    steps(1);  // the kill is flushed at the end of this frame
    steps(1);  // the follower finds its front gone
    EXPECT_EQ(back->tag(), "Head");
    EXPECT_TRUE(seg(back).drop);
    EXPECT_TRUE(seg(back).inv);
    EXPECT_NE(seg(back).left, leftBefore) << "a new head drops and reverses";
    // The drop aims one row below the 5.5 on which the wave was spawned.
    EXPECT_FLOAT_EQ(seg(back).dropPos, 4.5f);
}

TEST_F(CrawlerTest, ShotsScoreByTagAndSpareAHeadInAnOrdinaryDrop) {
    struct Row {
        const char* what;
        bool head;
        bool inv;
        bool centDrop;
        int points;
        bool survives;
    };
    const Row rows[] = {{"body segment", false, false, false, 150, false},
                        {"head", true, false, false, 200, false},
                        {"head in an ordinary drop", true, true, false, 0, true},
                        {"head in a column drop", true, true, true, 200, false}};
    for (const Row& row : rows) {
        Object& wave = spawnWave({0, 1});
        // Child 1 stands at x 1, to the right of child 0, and is therefore the head.
        Object* target = wave.children()[row.head ? 1 : 0];
        // Flags are set by hand, so the rows need no real drop; the last two rows differ in
        // centDrop alone.
        seg(target).inv = row.inv;
        seg(target).centDrop = row.centDrop;
        // The score runs on from row to row, so only the difference belongs to this shot.
        const int before = gc->score;
        seg(target).killMe();
        EXPECT_EQ(gc->score - before, row.points) << row.what;
        // removed() already answers here, before a step has taken the object out of the scene.
        EXPECT_EQ(target->removed(), !row.survives) << row.what;
        scene.remove(wave);
        for (Object* w : scene.findAllWithTag("Wall")) scene.remove(*w);
        // Flushes the removals, so the next row starts without the old wave and hedges.
        steps(1);
    }
}

TEST_F(CrawlerTest, AHitFreezesSegmentsAndRemovesThem075sLater) {
    Object& wave = spawnWave({0, 1, 2});
    steps(20);
    std::vector<engine::Vec3> before;
    for (Object* s : wave.children()) before.push_back(s->position());
    gc->nextLevelorHit = true;
    steps(37);  // 0.74 s
    ASSERT_EQ(wave.children().size(), 3u);
    for (std::size_t i = 0; i < before.size(); ++i) EXPECT_EQ(wave.children()[i]->position(), before[i]) << i;
    // The container itself goes at the end of this test, so a reference that can turn empty is
    // needed to watch it.
    engine::ObjectRef waveRef = wave.ref();
    // The 38th step brings the clock to 0.76 s, the first step past 0.75 s.
    steps(1);
    ASSERT_TRUE(waveRef);
    EXPECT_TRUE(wave.children().empty()) << "gone once the game clock passes 0.75 s";
    steps(1);
    EXPECT_FALSE(waveRef) << "the empty container removes itself";
}

TEST_F(CrawlerTest, HeadTurnsAtTheSideAndRisesInTheBottomZone) {
    // At speed 10 a step covers 0.2 units, so 30 steps cover 6, enough to reach the side from x
    // 11, come down a row and head back.
    Object& wave = spawnWave({11}, 5.5f, 10);
    Object* head = wave.children()[0];
    steps(30);
    EXPECT_TRUE(seg(head).left) << "reversed at the right side";
    EXPECT_FLOAT_EQ(head->position().y, 4.5f) << "one row down";

    Object& low = spawnWave({0}, -17.5f, 10);
    Object* deep = low.children()[0];
    // Starts the drop directly instead of waiting for a turn at the side. Eight steps of 0.2 units
    // make 1.6, more than the one row the segment has to climb.
    seg(deep).Dropping();
    steps(8);
    EXPECT_TRUE(seg(deep).bottom);
    EXPECT_FLOAT_EQ(deep->position().y, -16.5f) << "drops go upward in the bottom zone";
}

TEST_F(CrawlerTest, SegmentsWithNonPositiveSpeedAreTurnedAround) {
    for (float speed : {5.0f, 0.0f, -5.0f}) {
        Object& wave = spawnWave({0}, 5.5f, speed);
        steps(1);
        // Zero counts as non-positive: only speed 5 keeps rotation 0, while 0 and -5 both give
        // 180.
        EXPECT_EQ(wave.children()[0]->transform().rotationZ(), speed > 0 ? 0.0f : 180.0f) << speed;
        scene.remove(wave);
        steps(1);
    }
}

TEST_F(CrawlerTest, NewGameRemovesSegments) {
    Object& wave = spawnWave({0, 1});
    gc->newGame = true;
    steps(1);
    EXPECT_TRUE(wave.children().empty());
}

}  // namespace
