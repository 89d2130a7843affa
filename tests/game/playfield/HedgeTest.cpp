// Hedges and hedge rows: hits and tints, the hit restore, restocking, planting.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/Engine.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/scene/TriggerBox2D.h"
#include "game/playfield/ReplaceOnInput.h"
#include "game/playfield/RemoveHedge.h"
#include "game/playfield/CrawlerWave.h"
#include "game/playfield/GameController.h"
#include "game/playfield/HedgeRow.h"

namespace {

using engine::Object;
using game::RemoveHedge;

// Sets up a started GameController and a hedge template that can be tagged, tinted and hit, then
// checks how single hedges and whole rows react over frames. Some tests spawn loose hedges and
// call killMe() on them; others let rows made by spawnRow stock themselves and then remove hedges
// to see what comes back. Controller flags are switched by hand, so a test has to lower them again
// before it expects normal play. The last two tests cover the wave container and ReplaceOnInput.
class HedgeTest : public ::testing::Test {
protected:
    engine::Engine engine{{}, {}, 5};
    engine::Scene& scene = engine.scene();
    game::GameController* gc = nullptr;
    const Object* hedge = nullptr;

    HedgeTest() {
        Object& master = scene.create("MasterMind");
        gc = &master.add<game::GameController>();
        gc->gameOver = false;
        scene.start(master);
        Object& h = engine.templates().make("Hedge");
        h.setTag("Wall");
        h.add<engine::SpriteRenderer>();
        h.add<RemoveHedge>();
        hedge = &h;
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) engine.frame(0.02, {});
    }
    Object& spawnRow(float y) {
        Object& row = scene.create("Row");
        row.setPosition({0, y, 0});
        // The template is set before start(), so the row has something to place from its first
        // frame on.
        row.add<game::HedgeRow>().wall = hedge;
        scene.start(row);
        return row;
    }
};

TEST_F(HedgeTest, HitsTintThenRemoveAndFollowTheScheme) {
    struct Row {
        int x;
        engine::Color tint;
    };
    // The wave number picks the tint of a first hit: red for 1, magenta for 2, blue for 3 and
    // green for 4.
    for (Row row : {Row{1, {1, 0, 0, 1}}, Row{2, {1, 0, 1, 1}}, Row{3, {0, 0, 1, 1}}, Row{4, {0, 1, 0, 1}}}) {
        gc->x = row.x;
        Object& h = scene.spawn(*hedge, {0, 0, 0}, 0);
        auto& look = *h.get<RemoveHedge>();
        look.killMe(1);
        frames(1);
        EXPECT_EQ(h.get<engine::SpriteRenderer>()->color, row.tint) << "wave " << row.x;
        look.killMe(1);
        frames(1);
        // The hedge of this row is the only "Wall" in the scene, so finding none proves that the
        // second hit removed it. It also leaves the scene empty for the next row.
        EXPECT_EQ(scene.findWithTag("Wall"), nullptr) << "wave " << row.x;
    }
}

TEST_F(HedgeTest, RoboNukeHitRemovesAtTheNextStepAndAHitPlayerRestoresHedges) {
    Object& nuked = scene.spawn(*hedge, {-2, 0, 0}, 0);
    Object& once = scene.spawn(*hedge, {2, 0, 0}, 0);
    // The nuked hedge is gone after one frame, so it is watched through a reference and not
    // through the object.
    engine::ObjectRef nukedRef = nuked.ref();
    nuked.get<RemoveHedge>()->killMe(2);
    once.get<RemoveHedge>()->killMe(1);
    frames(1);
    EXPECT_FALSE(nukedRef) << "two hits at once: gone at its next step, no points";
    EXPECT_EQ(gc->score, 0);
    gc->nextLevelorHit = true;
    frames(1);
    EXPECT_EQ(once.get<RemoveHedge>()->hitCount, 0);
    EXPECT_EQ(once.get<engine::SpriteRenderer>()->color, (engine::Color{1, 1, 1, 1}));
    // Lowered before the next shot, or the following frame could restore the hedge again and hide
    // what that hit did.
    gc->nextLevelorHit = false;
    once.get<RemoveHedge>()->killMe(1);
    frames(1);
    // Without the restore this would be the second hit and the hedge would be gone.
    EXPECT_FALSE(once.removed()) << "needs two more hits after the restore";
}

TEST_F(HedgeTest, RowsRestockTwoHedgesAtLeastOneApartOnlyWhenBothAreGone) {
    Object& row = spawnRow(3.5f);
    for (int round = 0; round < 20; ++round) {
        // At 0.02 s a frame this is 0.8 s, in which an empty row is expected to be fully stocked.
        frames(40);
        std::vector<Object*> walls = scene.findAllWithTag("Wall");
        ASSERT_EQ(walls.size(), 2u) << "round " << round;
        for (Object* w : walls) {
            EXPECT_EQ(w->position().y, 3.5f);
            EXPECT_LE(std::abs(w->position().x), 11.82f);
        }
        EXPECT_GE(std::abs(walls[0]->position().x - walls[1]->position().x), 1.0f) << "round " << round;
        // Even rounds first leave one hedge standing and odd rounds skip that, so restocking is
        // checked after losing hedges one by one and both at once.
        if (round % 2 == 0) {
            scene.remove(*walls[0]);  // one left: the row keeps it and places nothing
            frames(40);
            EXPECT_EQ(scene.findAllWithTag("Wall").size(), 1u);
            walls = scene.findAllWithTag("Wall");
        }
        // Takes whatever is left, so the row is empty and must restock at the start of the next
        // round.
        for (Object* w : walls) scene.remove(*w);
    }
    (void)row;
}

TEST_F(HedgeTest, AddWallObjectsPlantIntoEmptySlotsOnly) {
    Object& row = spawnRow(0.5f);
    // The box reaches 11.85 to either side, just past the 11.82 limit for hedges, so a seed
    // anywhere along the row touches it.
    row.add<engine::TriggerBox2D>(engine::Vec2{23.7f, 0.1f});
    frames(40);
    for (Object* w : scene.findAllWithTag("Wall")) scene.remove(*w);
    auto& rows = *row.get<game::HedgeRow>();
    // Switched off before the frame that flushes the removals, so both slots are still empty when
    // the seed arrives.
    rows.replanting = false;  // stop restocking so only planting fills the row
    frames(1);
    Object& seed = scene.create("Seed");
    seed.setTag("addWall");
    seed.setPosition({4.25f, 0.5f, 0});
    seed.add<engine::TriggerBox2D>(engine::Vec2{0.1f, 0.1f});
    // Two steps fill the two slots, and the third shows that a full row takes no more from a seed
    // still touching it.
    frames(3);
    std::vector<Object*> walls = scene.findAllWithTag("Wall");
    ASSERT_EQ(walls.size(), 2u) << "one per step into each empty slot, none into a full row";
    for (Object* w : walls) EXPECT_FLOAT_EQ(w->position().x, 4.25f);
}

TEST_F(HedgeTest, ANewGameClearsEveryHedgeAndRowsRestock) {
    spawnRow(1.5f);
    spawnRow(2.5f);
    frames(40);
    scene.spawn(*hedge, {5, 7, 0}, 0);  // left by a shot segment
    // Two rows of two, plus the loose hedge that belongs to no row.
    ASSERT_EQ(scene.findAllWithTag("Wall").size(), 5u);
    gc->newGame = true;
    frames(1);
    frames(1);
    // The flag is lowered before the long wait, so the rows can stock up again. They bring back
    // four hedges; the loose one stays gone.
    gc->newGame = false;
    EXPECT_EQ(scene.findAllWithTag("Wall").size(), 0u);
    frames(40);
    EXPECT_EQ(scene.findAllWithTag("Wall").size(), 4u);
}

TEST_F(HedgeTest, EmptyWaveContainerGoesOnTheFollowingFrame) {
    Object& wave = scene.create("Wave");
    wave.add<game::CrawlerWave>();
    Object& child = scene.create("Seg", &wave);
    scene.start(wave);
    frames(1);
    scene.remove(child);
    // The child leaves during this frame, so the container is seen empty only on the next one.
    frames(1);
    EXPECT_FALSE(wave.removed());
    frames(1);
    EXPECT_EQ(scene.find("Wave"), nullptr);
}

TEST_F(HedgeTest, EndOfLineReplacesItsObjectOnTheFirstPress) {
    Object& next = engine.templates().make("Next");
    Object& sign = scene.create("Sign");
    sign.setPosition({2, 3, 4});
    sign.add<game::ReplaceOnInput>().replace = &next;
    // Frames without input must leave the sign in place, which shows that the later swap comes
    // from the press.
    frames(2);
    EXPECT_EQ(scene.find("Next(Clone)"), nullptr);
    engine::InputSnapshot press;
    press.anyKeyDown = true;
    engine.frame(0.02, press);
    Object* copy = scene.find("Next(Clone)");
    ASSERT_NE(copy, nullptr);
    // The copy takes x and y from the sign, but its z is 0 and not the sign's 4.
    EXPECT_EQ(copy->position(), (engine::Vec3{2, 3, 0}));
    EXPECT_EQ(scene.find("Sign"), nullptr);
}

}  // namespace
