// The continue offer in the game scene: what the panel shows, accept (with a scripted ad
// glue and without one), decline, the countdown running out, and the order in which the
// controller and the glue are called.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ui/Button.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "game/playfield/SceneVocabulary.h"
#include "platform/Log.h"
#include "tests/game/frontend/FrontendFixture.h"

namespace {

using skxtest::FrontendFixture;
using skxtest::ScriptedGlue;

// Updates after the panel (it is created later), so it sees each frame's countdown text,
// even on the frame at whose end the panel goes.
struct CountdownProbe : engine::ComponentOf<CountdownProbe> {
    std::vector<std::string>* seen = nullptr;
    void update() override {
        engine::Object* t = scene().findWithTag(game::tags::Countdown);
        if (t != nullptr) seen->push_back(t->get<ui::Text>()->text);
    }
};

class ContinueTest : public ::testing::Test, public FrontendFixture {
protected:
    std::string text(std::string_view tag) const {
        engine::Object* o = scene.findWithTag(tag);
        return o != nullptr ? o->get<ui::Text>()->text : "<none>";
    }
    bool coinTakesTaps() const {
        engine::Object* coin = ui::findDescendant(offer()->object(), game::names::Coin);
        return coin->get<ui::Button>()->interactable;
    }
};

TEST_F(ContinueTest, ThePanelShowsScoreStoredHighScoreAndCountsDownFrom15) {
    engine.prefs().setInt("HighScore", 9000);
    ScriptedGlue& glue = addGlue();
    toContinueOffer(1234);
    ASSERT_NE(offer(), nullptr);
    EXPECT_EQ(offer()->object().tag(), "buttons") << "no ship is placed behind it";
    EXPECT_EQ(glue.bannersShown, 1) << "a banner is asked for when the panel opens";
    EXPECT_EQ(text("showS"), "1234");
    EXPECT_EQ(text("showHS"), "9000");
    EXPECT_EQ(text("timmer"), "15");
    offerOpenFor(1.0f);
    EXPECT_EQ(text("timmer"), "14");
    offerOpenFor(14.0f);
    EXPECT_EQ(text("timmer"), "1");
    EXPECT_FALSE(gc().gameOver);
}

TEST_F(ContinueTest, AcceptAt14Point9FreezesTheCountdownAndTheAdsCloseGrantsTheContinue) {
    ScriptedGlue& glue = addGlue();
    toContinueOffer(700);
    offerOpenFor(14.9f);
    const float frozen = offer()->openSeconds;
    ASSERT_LT(frozen, 15.0f);
    ASSERT_TRUE(press("accept"));
    EXPECT_EQ(glue.continues, 1);
    EXPECT_EQ(offer()->continuing, 1);
    frames(1);
    EXPECT_EQ(offer()->continuing, 2) << "the ad is showing";
    frames(144 * 3);
    ASSERT_NE(offer(), nullptr) << "the game does not end at 15 s";
    EXPECT_EQ(offer()->openSeconds, frozen);
    EXPECT_EQ(text("timmer"), "1");
    EXPECT_EQ(glue.interstitials, 0);
    EXPECT_FALSE(gc().gameOver);

    glue.ready = true;  // the interstitial closed
    frames(1);
    EXPECT_EQ(offer(), nullptr);
    EXPECT_EQ(gc().hit, 2);
    EXPECT_TRUE(gc().nextLevelorHit);
    EXPECT_TRUE(gc().waveDue);
    EXPECT_EQ(gc().score, 700);
    EXPECT_EQ(glue.bannersHidden, 2) << "startGame, then the continue";
}

TEST_F(ContinueTest, AcceptTwiceAsksForOneAd) {
    ScriptedGlue& glue = addGlue();
    toContinueOffer(0);
    ASSERT_TRUE(press("accept"));
    EXPECT_FALSE(coinTakesTaps());
    EXPECT_TRUE(press("accept")) << "the disabled button is still there";
    offer()->accept();  // and a direct call
    EXPECT_EQ(glue.continues, 1);
    EXPECT_EQ(offer()->continuing, 1);
    frames(1);
    EXPECT_EQ(offer()->continuing, 2);
    ASSERT_TRUE(press("decline")) << "decline still ends a continue whose ad never closes";
    frames(1);
    EXPECT_TRUE(gc().gameOver);
}

TEST_F(ContinueTest, TimeoutShowsZeroAsksForAnInterstitialAndEndsTheGame) {
    ScriptedGlue& glue = addGlue();
    toContinueOffer(300);
    std::vector<std::string> seen;
    scene.create("Probe").add<CountdownProbe>().seen = &seen;
    frames(144 * 16);
    EXPECT_EQ(offer(), nullptr);
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back(), "0");
    EXPECT_EQ(seen[seen.size() - 2], "1");
    EXPECT_EQ(glue.interstitials, 1);
    EXPECT_EQ(glue.continues, 0);
    EXPECT_TRUE(gc().gameOver);
    EXPECT_EQ(gc().hit, 3);
    frames(144);
    EXPECT_NE(scene.find("Title(Clone)"), nullptr) << "the title loop is back";
}

TEST_F(ContinueTest, WithoutAdGlueAnAcceptedContinueIsGrantedAtOnceWithALogLine) {
    toContinueOffer(450);
    platform::LogCapture log;
    ASSERT_TRUE(press("accept"));
    EXPECT_EQ(log.count("granted without an ad"), 1);
    frames(1);
    EXPECT_EQ(offer(), nullptr);
    EXPECT_EQ(gc().hit, 2);
    EXPECT_EQ(gc().score, 450);
    EXPECT_FALSE(gc().gameOver);
}

TEST_F(ContinueTest, AnAdThatClosesBeforeThePanelLooksStillGrantsTheContinue) {
    ScriptedGlue& glue = addGlue();
    glue.closesAtOnce = true;  // no interstitial could be served: closed within the request
    toContinueOffer(0);
    ASSERT_TRUE(press("accept"));
    frames(1);
    EXPECT_EQ(offer(), nullptr) << "the panel does not wait for a close that came already";
    EXPECT_EQ(gc().hit, 2);
}

TEST_F(ContinueTest, DeclineOnTheFrameTheCountdownEndsEndsTheGameOnce) {
    ScriptedGlue& glue = addGlue();
    toContinueOffer(0);
    while (offer() != nullptr && offer()->openSeconds + frameSeconds < 15) frames(1);  // the next frame reaches 15 s
    ASSERT_NE(offer(), nullptr);
    ASSERT_TRUE(press("decline"));
    frames(1);
    EXPECT_EQ(glue.interstitials, 1);
    EXPECT_EQ(glue.bannersShown, 2) << "one at the panel's opening, one from the one game over";
    EXPECT_TRUE(gc().gameOver);
}

}  // namespace

namespace {

// A whole game at 60 frames a second with no ad glue: a finger held down at the start fires
// (auto-fire) and scores; then the ship stands still until the crawler has hit it three
// times. Buttons are pressed by their action names, as an input script's "call" entries do.
class ContinueRun : public ::testing::Test, public FrontendFixture {
protected:
    void frame() {
        ++frame_;
        engine::InputSnapshot input;
        if (frame_ >= 20 && frame_ <= 1490) {
            const auto phase = frame_ == 20     ? engine::TouchPhase::Began
                               : frame_ == 1490 ? engine::TouchPhase::Ended
                                                : engine::TouchPhase::Stationary;
            input.touches.push_back({0, phase, {270, 200}});
        }
        engine.frame(1.0 / 60.0, std::move(input));
    }
    template <class Done>
    void runUntil(Done done) {
        for (int i = 0; i < 60 * 120 && !done(); ++i) frame();
        ASSERT_TRUE(done()) << "not within two minutes";
    }

    int frame_ = 0;
};

TEST_F(ContinueRun, AcceptedWithoutGlueThenDeclinedAtTheNextThirdHit) {
    frame();
    frame();  // the title's buttons come with the controller's first update
    ASSERT_TRUE(pressWorld("startGame"));
    runUntil([&] { return offer() != nullptr; });
    const int wave = gc().x;
    const int points = gc().score;
    EXPECT_GT(points, 0) << "the held finger scored";
    EXPECT_EQ(gc().hit, 3);
    EXPECT_EQ(scene.findWithTag("lives"), nullptr);

    ASSERT_TRUE(press("accept"));
    frame();
    EXPECT_EQ(offer(), nullptr) << "granted at once";
    EXPECT_EQ(gc().hit, 2);
    runUntil([&] { return !gc().nextLevelorHit && scene.find("Ship(Clone)") != nullptr; });
    EXPECT_EQ(gc().x, wave) << "the same wave again";
    EXPECT_EQ(gc().score, points) << "the score carries on";
    EXPECT_EQ(scene.findWithTag("lives"), nullptr) << "no spare life: one life left";

    runUntil([&] { return offer() != nullptr; });
    EXPECT_EQ(gc().hit, 3) << "the next hit is the third again";
    ASSERT_TRUE(press("decline"));
    frame();
    EXPECT_TRUE(gc().gameOver);
    runUntil([&] { return scene.find("Title(Clone)") != nullptr; });
    EXPECT_NE(scene.findWithTag("buttons"), nullptr) << "the title's buttons";
}

}  // namespace
