// The score and lives display in the game scene: texts, the stored high score, the life
// icons, the lives message and where the HUD sits on a phone screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

#include <unistd.h>

#include "engine/Engine.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Image.h"
#include "engine/ui/Element.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"
#include "game/combat/PlayerShip.h"
#include "game/combat/Disruptor.h"
#include "game/hud/FlashingText.h"
#include "game/frontend/PanelParts.h"
#include "game/frontend/ships/TitleButtons.h"
#include "game/hud/ScoreDisplay.h"
#include "game/playfield/CrawlerSegment.h"
#include "game/playfield/SceneVocabulary.h"
#include "game/playfield/GameController.h"
#include "game/scene/Scenes.h"

namespace {

namespace fs = std::filesystem;
using game::GameController;

// Opens the real game scene with a preferences file in a temporary folder, steps it frame by frame
// and reads the display back by object name and tag. Tests set the controller's score or hit count
// directly, or call its start, hit and end methods, then let frames pass where the display has to
// catch up. Stored preferences must be written before the scene opens, and the lookups need an
// open scene. A step lasts 1/144 second, so 144 * 2 frames are two seconds of play.
constexpr double frameSeconds = 1.0 / 144.0;

class HudTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Process id and test name together keep tests that run at the same time out of each
        // other's files.
        dir_ = fs::temp_directory_path() /
               ("skx-hud-" + std::to_string(::getpid()) + "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A process id can come round again, so a folder left by an earlier run is cleared first.
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override {
        // The engine goes while the folder of its preferences file still exists.
        engine_.reset();
        fs::remove_all(dir_);
    }

    // The game scene on a w × h screen, with whatever preferences the file holds.
    void open(int w = 540, int h = 960) {
        engine_ = std::make_unique<engine::Engine>(engine::EngineServices{}, prefsFile(), 5);
        // Set before the scene loads, so that whatever is laid out or placed on loading already
        // sees this size.
        setScreen(w, h);
        game::registerScenes(*engine_, {});
        engine_->loadScene(game::gameSceneIndex);
    }
    void setScreen(int w, int h) {
        engine::ScreenInfo s;
        s.width = w;
        s.height = h;
        engine_->input().setScreen(s);
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) engine_->frame(frameSeconds, {});
    }
    fs::path prefsFile() const { return dir_ / "prefs.json"; }
    engine::Scene& scene() { return engine_->scene(); }
    // Looked up on each call, so no pointer is kept across a newly opened scene. The scene must
    // hold the controller's object, since the result is dereferenced at once.
    GameController& gc() { return *scene().find(game::names::MasterMind)->get<GameController>(); }
    std::string text(std::string_view name) {
        engine::Object* o = scene().find(name);
        return o != nullptr && o->get<ui::Text>() != nullptr ? o->get<ui::Text>()->text : "<none>";
    }
    // Reads the file through a second Preferences object, so it sees just what has been flushed;
    // the engine's own object also holds values still in memory.
    std::optional<int> storedOnDisk() { return engine::Preferences(prefsFile()).intValue("HighScore"); }
    // An object already marked as removed counts as gone, even if the lookup still finds it.
    bool exists(std::string_view name) {
        engine::Object* o = scene().find(name);
        return o != nullptr && !o->removed();
    }
    void startGame() {
        gc().startGame();
        frames(2);
    }

    fs::path dir_;
    // Null until open() and again after a reset; the scene helpers need it set.
    std::unique_ptr<engine::Engine> engine_;
};

TEST_F(HudTest, AFreshInstallShowsZeroAndStoresIt) {
    open();
    frames(2);
    EXPECT_EQ(text("PlayerScore"), "0");
    EXPECT_EQ(text("PlayerHScore"), "0");
    EXPECT_EQ(engine_->prefs().intValue("HighScore"), 0);
    // An empty optional does not equal 0, so this also proves that the key was written.
    EXPECT_EQ(storedOnDisk(), 0) << "flushed while no ship is in play";
}

TEST_F(HudTest, OnceBeatenTheHighScoreFollowsEveryPoint) {
    {
        // The inner block ends this writer's life before the engine opens the same file.
        engine::Preferences earlier(prefsFile());
        earlier.setInt("HighScore", 100);
        ASSERT_TRUE(earlier.flush());
    }
    open();
    startGame();
    frames(144 * 2);  // the ship is placed
    ASSERT_TRUE(exists("Ship(Clone)"));
    // The stored best is 100: a score of 50 stays below it, 100 only ties it, 101 is the first to
    // pass it, and from there both numbers move together.
    struct Step {
        int score;
        const char* shown;
        const char* best;
    } steps[] = {{50, "50", "100"}, {100, "100", "100"}, {101, "101", "101"}, {150, "150", "150"}, {151, "151", "151"}};
    for (const Step& s : steps) {
        gc().score = s.score;
        frames(1);
        EXPECT_EQ(text("PlayerScore"), s.shown);
        EXPECT_EQ(text("PlayerHScore"), s.best);
        EXPECT_EQ(engine_->prefs().intValue("HighScore"), std::stoi(s.best));
    }
    EXPECT_EQ(storedOnDisk(), 100) << "not written to storage mid-play";
    gc().endGame();
    // The ship is taken out by hand so that the next frames run with none in play, which is when
    // the high score is flushed.
    scene().remove(*scene().find("Ship(Clone)"));
    frames(2);
    EXPECT_EQ(storedOnDisk(), 151) << "written once the ship is gone";
}

TEST_F(HudTest, LifeIconsGoWithEachHitAndComeBackWithTheNextGame) {
    open();
    frames(2);
    ASSERT_TRUE(exists("Life1"));
    ASSERT_TRUE(exists("Life2"));
    startGame();
    // Hit 1 takes the first icon, hit 2 the second, and hit 3 the display itself.
    struct Step {
        int hit;
        bool life1, life2, display;
    } steps[] = {{1, false, true, true}, {2, false, false, true}, {3, false, false, false}};
    for (const Step& s : steps) {
        gc().hit = s.hit;
        frames(1);
        EXPECT_EQ(exists("Life1"), s.life1) << "hit " << s.hit;
        EXPECT_EQ(exists("Life2"), s.life2) << "hit " << s.hit;
        EXPECT_EQ(scene().findWithTag("lives") != nullptr, s.display) << "hit " << s.hit;
    }
    gc().continueGame();  // hit 2: the display stays gone
    frames(2);
    EXPECT_EQ(scene().findWithTag("lives"), nullptr);
    EXPECT_FALSE(exists("Life1"));
    EXPECT_FALSE(exists("Life2"));
    gc().endGame();
    frames(2);
    startGame();
    EXPECT_NE(scene().findWithTag("lives"), nullptr) << "a new game shows its spare lives again";
    EXPECT_TRUE(exists("Life1"));
    EXPECT_TRUE(exists("Life2"));
}

TEST_F(HudTest, ADisplayAtHitTwoHasNoIconsAndTheNextHitRemovesIt) {
    open();
    frames(2);
    // The count goes to 2 with no frame at 1, so both icons must follow from its value and not
    // from seeing each hit happen.
    gc().hit = 2;
    frames(1);
    ASSERT_NE(scene().findWithTag("lives"), nullptr);
    EXPECT_FALSE(exists("Life1"));
    EXPECT_FALSE(exists("Life2"));
    gc().hit = 3;
    frames(1);
    EXPECT_EQ(scene().findWithTag("lives"), nullptr);
}

TEST_F(HudTest, TheFirstTwoHitsAnnounceTheLivesLeftAndTheThirdNothing) {
    open();
    startGame();
    std::vector<std::string> said;
    for (int i = 0; i < 3; ++i) {
        gc().shipHit();
        for (engine::Object* o : scene().objects()) {
            if (o->name() == "LivesText" && !o->removed() && o->parent()->name() == "LivesMessage(Clone)") {
                // No frame runs between the hits, so earlier messages may still be in the scene. A
                // message's `lives` is the hit it was made for, which singles out the new one: 1
                // goes with "2 Lives left", 2 with "1 Life left".
                auto* fly = o->get<game::FlashingText>();
                if (fly != nullptr && fly->lives == gc().hit) said.push_back(o->get<ui::Text>()->text);
            }
        }
    }
    EXPECT_EQ(said, (std::vector<std::string>{"2 Lives left", "1 Life left"}));
}

TEST_F(HudTest, TheMessageFliesInHoldsFliesOutAndRemovesItself) {
    // Speed and distance depend on the width, so one width alone could not tell a scaled speed
    // from a fixed one.
    for (int w : {540, 1080}) {
        const int h = w * 16 / 9;
        open(w, h);
        startGame();
        gc().shipHit();
        engine::Object* textObject = nullptr;
        for (engine::Object* o : scene().objects()) {
            if (o->name() == "LivesText" && !o->removed()) textObject = o;
        }
        ASSERT_NE(textObject, nullptr);
        auto& fly = *textObject->get<game::FlashingText>();
        auto& element = *textObject->get<ui::Element>();
        EXPECT_FLOAT_EQ(fly.speed, 1.5f * w);
        // The flight begins 700 pixels beyond the right edge.
        EXPECT_NEAR(element.screenPosition().x, w + 700.0f, 1e-2);
        EXPECT_NEAR(element.screenPosition().y, h / 2, 1e-2);

        int flying = 0;
        // The limit turns a message that never arrives into a failed check instead of an endless
        // loop.
        while (fly.mode == 0 && flying < 10000) {
            frames(1);
            ++flying;
        }
        // From w + 700 to the middle is w / 2 + 700 pixels, covered at 1.5 widths a second. At 540
        // wide that is 970 / 810, about 1.20 s; at 1080 it is 1240 / 1620, about 0.77 s. Arrival
        // is seen only at whole frames, hence the tolerance of one frame.
        const double expected = (w / 2.0 + 700.0) / (1.5 * w);
        EXPECT_NEAR(flying * frameSeconds, expected, frameSeconds) << "fly-in on a screen " << w << " wide";
        EXPECT_NEAR(element.screenPosition().x, w / 2, 1e-2);
        // A reference that turns false once its object is gone. The plain pointer and the
        // references taken above must not be used after the wait below.
        engine::ObjectRef message = textObject->parent()->ref();
        // Covers the hold, twice the fly-in time for the way out, and half a second to spare.
        frames(static_cast<int>((fly.delay + 2 * expected + 0.5) * 144));
        EXPECT_FALSE(message) << "the whole message is gone after flying out";
        // Released here because open() builds the new engine before its assignment destroys the
        // old one; without this, two would exist for a moment.
        engine_.reset();
    }
}

// The HUD takes no taps: a drag that starts on the score still steers the ship.
TEST_F(HudTest, ADragStartingOnTheHudStillSteersTheShip) {
    open();
    startGame();
    frames(144 * 2);
    engine::Object* ship = scene().find("Ship(Clone)");
    ASSERT_NE(ship, nullptr);
    const ui::Rect& onScore = scene().find("PlayerScore")->get<ui::Element>()->pixelRect();
    engine::Vec2 at{onScore.x + onScore.w / 2, onScore.y + onScore.h / 2};
    const float before = ship->position().x;
    // Each call is one frame with one touch in it, so a drag is a run of calls from Began to
    // Ended.
    auto touch = [&](engine::TouchPhase phase, engine::Vec2 p) {
        engine::InputSnapshot s;
        s.touches.push_back({0, phase, p});
        engine_->frame(frameSeconds, s);
    };
    touch(engine::TouchPhase::Began, at);
    // Twenty steps of 6 pixels end at 120, the same place where the touch is lifted.
    for (int i = 1; i <= 20; ++i) touch(engine::TouchPhase::Moved, {at.x + 6.0f * i, at.y});
    touch(engine::TouchPhase::Ended, {at.x + 120, at.y});
    EXPECT_GT(ship->position().x, before + 1) << "the ship followed the drag to the right";
}

// The lowest world height anything of the field reaches: the ship at the bottom of its zone,
// a crawler segment on its lowest row (half a row below its bottom zone), the disruptor on
// its floor.
float fieldBottom(const GameController& gc) {
    // Half the drawn height in world units. An object without a sprite counts as a point, so its
    // position alone is its lowest reach.
    auto halfHeight = [](const engine::Object& o) {
        const auto* look = o.get<engine::SpriteRenderer>();
        return look != nullptr && look->sprite != nullptr ? look->sprite->worldSize().y * o.transform().localScale().y / 2 : 0;
    };
    const float ship = gc.ship->get<game::PlayerShip>()->minY - halfHeight(*gc.ship);
    // The first half is the lower row, the second half the segment's own extent below its centre.
    const float crawler = game::CrawlerSegment::bottomZone - 0.5f - 0.5f;
    const float disruptor = game::Disruptor::bottom - halfHeight(*gc.disruptor);
    return std::min({ship, crawler, disruptor});
}

// No HUD element overlaps the field (the crawler's columns ±11.86 with a segment's half width,
// from the lowest thing on the field up), on a 9:16 phone, a 20:9 phone, a 3:4 tablet and the
// desktop's landscape window; nothing dims it, and the texts stay inside the screen.
TEST_F(HudTest, TheHudCoversNoPartOfTheFieldOnAnyScreenShape) {
    struct Screen {
        int w, h;
    } screens[] = {{540, 960}, {1080, 1920}, {1080, 2400}, {720, 1600}, {1536, 2048}, {1920, 1080}};
    for (const Screen& s : screens) {
        open(s.w, s.h);
        frames(2);
        const std::string where = std::to_string(s.w) + "x" + std::to_string(s.h);
        const float half = scene().find(game::names::MainCamera)->get<engine::Camera>()->orthographicSize;
        // The orthographic size is half the visible height in world units, so the full screen
        // height spans twice that. Were it 16, a screen 960 high would have 30 pixels to the unit.
        const float ppu = static_cast<float>(s.h) / (2 * half);
        const float fieldLeft = s.w / 2.0f - (game::CrawlerSegment::sideTurn + 0.5f) * ppu;
        const float fieldRight = s.w / 2.0f + (game::CrawlerSegment::sideTurn + 0.5f) * ppu;
        // World height 0 falls on the middle of the screen, so the negative height of the field's
        // bottom lands below it.
        const float fieldLow = s.h / 2.0f + fieldBottom(gc()) * ppu;  // UI pixels grow upward
        int drawn = 0;
        for (engine::Object* o : scene().objects()) {
            const auto* e = o->get<ui::Element>();
            // Keeps active UI elements that sit under the score display; other UI in the scene is
            // not measured.
            if (e == nullptr || !o->activeInHierarchy() || game::componentAbove<game::ScoreDisplay>(*o) == nullptr) continue;
            const auto* text = o->get<ui::Text>();
            // An empty text draws nothing, so its rectangle may lie anywhere.
            const bool visible = (text != nullptr && !text->text.empty()) || o->get<ui::Image>() != nullptr;
            if (!visible) continue;
            ++drawn;
            const ui::Rect& r = e->pixelRect();
            // Clear means wholly below the field or wholly to one side. Lying above is not
            // accepted, since the field is taken to reach all the way up.
            const bool clear = r.y + r.h <= fieldLow || r.x + r.w <= fieldLeft || r.x >= fieldRight;
            EXPECT_TRUE(clear) << where << ": " << o->name() << " lies over the field";
            EXPECT_GE(r.x, 0) << where << ": " << o->name();
            EXPECT_LE(r.x + r.w, s.w) << where << ": " << o->name();
            EXPECT_GE(r.y, 0) << where << ": " << o->name();
        }
        // Guards the loop itself: if the filters let nothing through, the checks above would pass
        // without testing anything.
        EXPECT_EQ(drawn, 6) << where << ": two captions, two numbers, two life icons";
        ui::Rect score = scene().find("PlayerScore")->get<ui::Element>()->pixelRect();
        ui::Rect best = scene().find("PlayerHScore")->get<ui::Element>()->pixelRect();
        EXPECT_LT(score.x + score.w, best.x) << where << ": score clear of the high score";
        // Digits at least 24 pixels high on a phone-sized screen: readable at arm's length.
        if (s.w >= 1000) {
            // Digits are taken as 0.8 of the text's height, so the rectangle must be at least 30
            // pixels high.
            EXPECT_GE(score.h * 0.8f, 24) << where;
        }
        engine_.reset();
    }
}

// The title after a game reads "GAME OVER" with that game's score until the next start; the
// first title of a view reads nothing of the kind.
TEST_F(HudTest, TheTitleAfterAGameSaysGameOverWithTheFinalScore) {
    // Three answers are kept apart: no title at all, a title without that line, and the line's
    // text, which may be empty. The first title has both lines, with nothing in them.
    auto titleLine = [&](std::string_view name) {
        engine::Object* title = scene().find(game::names::TitleClone);
        if (title == nullptr || title->removed()) return std::string("<no title>");
        for (engine::Object* child : title->children()) {
            if (child->name() == name) return child->get<engine::TextRenderer>()->text;
        }
        return std::string("<none>");
    };
    open();
    frames(2);
    EXPECT_EQ(titleLine("GameOverText"), "");
    EXPECT_EQ(titleLine("GameOverScore"), "");
    // Calls the button's handler directly, so no touch position is involved.
    auto pressStart = [&] {
        scene().find("Buttons(Clone)")->get<game::TitleButtons>()->startGame();
        frames(2);
    };
    // The second score is the lower one, so a title that kept the earlier score or showed the best
    // one would fail.
    for (int points : {2150, 300}) {
        pressStart();
        EXPECT_EQ(titleLine("GameOverText"), "<no title>") << "the title leaves with the start";
        frames(144 * 2);
        gc().score = points;
        gc().endGame();  // as the declined continue offer does
        frames(3);
        EXPECT_EQ(titleLine("GameOverText"), "GAME OVER");
        EXPECT_EQ(titleLine("GameOverScore"), "SCORE " + std::to_string(points));
        frames(144 * 4);  // the title loop goes on; the caption stays
        EXPECT_EQ(titleLine("GameOverText"), "GAME OVER");
    }
}

// The giver waits unseen at the top, where it would read as a mark among the top rows, and
// shows itself once it falls.
TEST_F(HudTest, TheGiverIsUnseenWhileItRestsAtTheTop) {
    open();
    frames(2);
    engine::Object* giver = scene().find("Giver(Clone)");
    ASSERT_NE(giver, nullptr);
    const float restY = giver->position().y;
    EXPECT_FALSE(giver->get<engine::SpriteRenderer>()->enabled());
    engine::ObjectRef ref = giver->ref();
    int frame = 0;
    // The reference is tested first because the pointer may be used only while the object exists.
    // Comparing floats for equality works as a test for rest, since an object that is not moved
    // keeps exactly the same height. The wait ends after 20 seconds at the latest.
    while (ref && giver->position().y == restY && frame < 144 * 20) {
        frames(1);
        ++frame;
    }
    // Must come before the checks below, which use the plain pointer again.
    ASSERT_TRUE(ref);
    EXPECT_LT(giver->position().y, restY) << "it falls after its rest";
    EXPECT_TRUE(giver->get<engine::SpriteRenderer>()->enabled());
}

}  // namespace
