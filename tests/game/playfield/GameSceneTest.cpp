// The game scene as the app runs it: the title loop, the start button, the dump state.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/input/Button.h"
#include "game/frontend/ButtonAction.h"
#include "game/playfield/CrawlerSegment.h"
#include "game/playfield/HedgeRow.h"
#include "tests/game/playfield/PlayfieldFixture.h"

namespace {

using skxtest::GameSceneFixture;

class GameSceneTest : public ::testing::Test, public GameSceneFixture {
protected:
    bool press(const std::string& action) {
        for (engine::Object* o : scene.objects()) {
            auto* b = o->get<engine::Button>();
            if (b != nullptr && b->action == action && !o->removed()) {
                b->press();
                return true;
            }
        }
        return false;
    }
};

TEST_F(GameSceneTest, TitleLoopShowsTitleDemoCrawlerAndStockedRows) {
    frames(144 * 8);
    EXPECT_TRUE(gc().gameOver);
    EXPECT_NE(scene.find("Title(Clone)"), nullptr);
    EXPECT_NE(scene.findWithTag("buttons"), nullptr);
    EXPECT_NE(scene.find("TheFasterMachine(Clone)"), nullptr);
    EXPECT_EQ(scene.find("Ship(Clone)"), nullptr);
    EXPECT_EQ(countTag("Wall"), 2 * 26) << "every row holds two hedges";
    EXPECT_EQ(countTag("Head"), 1);
    EXPECT_EQ(countTag("Tail"), 9);
    engine::Object* head = scene.findWithTag("Head");
    EXPECT_LT(head->position().y, 21.5f - 2) << "the demo crawler has come down several rows";
    EXPECT_EQ(gc().x, 2);
}

TEST_F(GameSceneTest, StartButtonClearsTheFieldAndStartsWaveOne) {
    frames(144 * 2);
    ASSERT_TRUE(press("startGame"));
    EXPECT_TRUE(gc().newGame);
    frames(10);
    EXPECT_EQ(scene.find("Title(Clone)"), nullptr);
    EXPECT_EQ(scene.findWithTag("buttons"), nullptr);
    EXPECT_EQ(gc().x, 1);
    EXPECT_FALSE(gc().gameOver);
    EXPECT_NE(scene.find("TheMachine(Clone)"), nullptr);
    EXPECT_EQ(scene.find("TheFasterMachine(Clone)"), nullptr) << "the demo crawler is gone";
    EXPECT_NE(scene.find("Ship(Clone)"), nullptr);
    EXPECT_EQ(countTag("Head"), 1);
    EXPECT_EQ(countTag("Tail"), 11);
}

TEST_F(GameSceneTest, ThirdHitOffersTheContinueOneSecondLaterAndADeclineGoesBackToTheTitle) {
    frames(144 * 2);
    ASSERT_TRUE(press("startGame"));
    frames(10);
    gc().hit = 2;
    gc().shipHit();
    scene.remove(*scene.find("Ship(Clone)"));  // as the ship does after its hit
    frames(140);
    EXPECT_EQ(scene.find("ContinuePanel(Clone)"), nullptr) << "the controller waits a second first";
    frames(10);
    EXPECT_NE(scene.find("ContinuePanel(Clone)"), nullptr);
    EXPECT_FALSE(gc().gameOver) << "the offer is open";
    ASSERT_TRUE(game::pressAction(scene, "decline"));
    frames(1);
    EXPECT_TRUE(gc().gameOver);
    frames(144);
    EXPECT_NE(scene.find("Title(Clone)"), nullptr);
    EXPECT_TRUE(press("startGame")) << "the title's start button is back";
}

TEST_F(GameSceneTest, AWaveWhoseOnlyHeadIsShotIsNotClearedAndItsDisruptorStillComes) {
    frames(144 * 2);
    ASSERT_TRUE(press("startGame"));
    frames(10);
    gc().disruptorsOn = true;  // disruptors on, as from the first even wave of a game
    // Shoot the head so that the frame after the one that removes it holds no fixed step
    // (two frames in three at 144 a second, each a third of a step): until its follower is
    // promoted at the next step, the wave has body segments and no "Head".
    while (engine.time().stepFraction() > 0.3f) frames(1);
    scene.findWithTag("Head")->get<game::CrawlerSegment>()->killMe();
    frames(1);  // the head goes at the end of this frame
    ASSERT_EQ(scene.findWithTag("Head"), nullptr);
    frames(1);
    ASSERT_EQ(scene.findWithTag("Head"), nullptr) << "the follower is not promoted yet";
    ASSERT_EQ(countTag("Tail"), 11);
    EXPECT_FALSE(gc().waveDue) << "a wave with a live segment is not cleared";
    // The disruptor is due 3.75 s after the ship was placed; the wave is still on.
    bool disruptor = false;
    for (int f = 0; f < 144 * 4 && !disruptor; ++f) {
        frames(1);
        disruptor = scene.findWithTag("evil") != nullptr;
    }
    EXPECT_TRUE(disruptor);
    EXPECT_FALSE(gc().waveDue);
    EXPECT_EQ(gc().x, 1);
}

TEST_F(GameSceneTest, TheGiverPlantsOnEveryRowItPasses) {
    // The giver rests 8 s at the top; just before it falls, take one hedge from every row
    // (a row with one hedge left does not restock), so each row has a slot to plant into.
    frames(144 * 8 - 20);
    engine::Object* giver = scene.find("Giver(Clone)");
    ASSERT_NE(giver, nullptr);
    const float giverX = giver->position().x;
    const engine::ObjectRef falling = giver->ref();
    std::vector<game::HedgeRow*> rows;
    for (engine::Object* o : scene.objects()) {
        if (auto* row = o->get<game::HedgeRow>()) rows.push_back(row);
    }
    ASSERT_EQ(rows.size(), 26u);
    for (game::HedgeRow* row : rows) scene.remove(*row->secondHedge.get());
    frames(1);
    for (game::HedgeRow* row : rows) ASSERT_FALSE(row->secondHedge);
    frames(144 * 4);  // 26.5 units down at 10 a second
    EXPECT_FALSE(falling) << "the giver has reached the bottom";
    for (game::HedgeRow* row : rows) {
        const float rowY = row->object().position().y;
        ASSERT_TRUE(row->secondHedge) << "no hedge planted on row " << rowY;
        EXPECT_FLOAT_EQ(row->secondHedge.get()->position().x, giverX) << "row " << rowY;
        EXPECT_FLOAT_EQ(row->secondHedge.get()->position().y, rowY);
    }
    EXPECT_EQ(countTag("Wall"), 2 * 26) << "one hedge planted per row";
}

TEST_F(GameSceneTest, AtA144HzFrameRateTheCrawlerIsDrawnFurtherOnEveryFrameBetweenItsSteps) {
    frames(144 * 3);
    const engine::Object* head = scene.findWithTag("Head");
    ASSERT_NE(head, nullptr);
    // Three consecutive frames hold one fixed step between them (50 steps to 144 frames).
    engine::Vec3 stepped[4], drawn[4];
    stepped[0] = head->position();
    drawn[0] = engine.drawnPosition(*head);
    int framesWithoutStep = 0;
    for (int i = 1; i <= 3; ++i) {
        engine::Vec3 before = head->position();
        frames(1);
        stepped[i] = head->position();
        drawn[i] = engine.drawnPosition(*head);
        framesWithoutStep += stepped[i] == before ? 1 : 0;
        EXPECT_FALSE(drawn[i] == drawn[i - 1]) << "frame " << i << " draws the head where the last one did";
    }
    EXPECT_GE(framesWithoutStep, 1);
    // Drawn behind the stepped head, no more than a step of 0.2 units (10 a second).
    for (int i = 0; i <= 3; ++i) {
        const engine::Vec3 lag = stepped[i] - drawn[i];
        EXPECT_LE(std::sqrt(lag.x * lag.x + lag.y * lag.y), 0.2f + 1e-4f) << "frame " << i;
    }
}

TEST_F(GameSceneTest, DumpStateCarriesControllerSegmentsHedgesAndPrefs) {
    frames(144);
    nlohmann::json state = engine.observableState();
    for (const char* key : {"x", "hit", "score", "newGame", "nextLevelorHit", "GameOver", "letsBegin", "on", "spawned",
                            "sTime", "xFactor", "cnter", "mushroomTwo", "mushroomCount"}) {
        EXPECT_TRUE(state["controller"].contains(key)) << key;
    }
    ASSERT_FALSE(state["segments"].empty());
    for (const char* key : {"id", "tag", "left", "drop", "inv", "prot", "bottom", "centDrop", "posCount", "moving", "speed"}) {
        EXPECT_TRUE(state["segments"][0].contains(key)) << key;
    }
    ASSERT_FALSE(state["hedges"].empty());
    EXPECT_TRUE(state["hedges"][0].contains("hitCnt"));
    EXPECT_EQ(state["prefs"]["Ship"], 0) << "the controller stores Ship when absent";
    const std::uint64_t id = state["segments"][0]["id"];
    bool found = false;
    for (const engine::Object* o : scene.objects()) found = found || (o->sequence() == id && o->get<game::CrawlerSegment>());
    EXPECT_TRUE(found) << "segment ids are the dump's object ids";
}

}  // namespace
