// The ship's steering, hits and looks, its firing in both modes, and the auto-fire toggle.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

#include "engine/render/SpriteRenderer.h"
#include "game/combat/CombatTemplates.h"
#include "game/combat/Toggle.h"
#include "game/combat/PlayerShip.h"
#include "game/combat/AutoFireToggle.h"
#include "game/combat/Shot.h"
#include "game/combat/Shooting.h"
#include "tests/game/combat/CombatFixture.h"

namespace {

using engine::TouchPhase;
using skxtest::CombatFixture;

class ShipTest : public ::testing::Test, public CombatFixture {
protected:
    engine::Object* ship = nullptr;
    game::PlayerShip* ball = nullptr;
    game::Shooting* gun = nullptr;

    void makeShip(engine::Vec3 at = {0, -11, 0}) {
        engine::Object& shot = engine.templates().make("Shot");
        shot.setTag("Shot");
        shot.add<engine::SpriteRenderer>(box("shot", 0.25f, 0.75f));
        shot.add<game::Shot>();
        engine::Object& s = actor("Ship(Clone)", "Player", at, 2.4f, 2.4f);
        ball = &s.add<game::PlayerShip>();
        gun = &s.add<game::Shooting>();
        gun->shotTemplate = &shot;
        ship = &begin(s);
    }
    float shipX() const { return ship->position().x; }
};

TEST(TouchMapping, ScreenPixelsMapToTheWorldHalfSizes) {
    struct Row {
        engine::Vec2 touch;
        engine::Vec2 world;
    };
    const Row rows[] = {{{270, 480}, {0, 0}},              // centre
                        {{540, 960}, {11.831f, 21}},       // top right
                        {{0, 0}, {-11.831f, -21}},         // bottom left
                        {{405, 240}, {5.9155f, -10.5f}},   // a quarter in from the right, a quarter up
                        {{810, -480}, {23.662f, -42}}};    // outside the window: same formula
    for (const Row& r : rows) {
        engine::Vec2 m = game::mapTouch(r.touch, 540, 960, 11.831f, 21);
        EXPECT_NEAR(m.x, r.world.x, 1e-4) << r.touch.x << "," << r.touch.y;
        EXPECT_NEAR(m.y, r.world.y, 1e-4) << r.touch.x << "," << r.touch.y;
    }
    engine::Vec2 none = game::mapTouch({10, 10}, 0, 0, 11.831f, 21);
    EXPECT_EQ(none.x, 0);
    EXPECT_EQ(none.y, 0);
    EXPECT_FLOAT_EQ(game::orientationWidth(engine::Orientation::Portrait), 11.831f);
    EXPECT_FLOAT_EQ(game::orientationWidth(engine::Orientation::PortraitUpsideDown), 11.831f);
    EXPECT_FLOAT_EQ(game::orientationWidth(engine::Orientation::LandscapeLeft), 33.6129f);
    EXPECT_FLOAT_EQ(game::orientationWidth(engine::Orientation::LandscapeRight), 33.6129f);
}

TEST_F(ShipTest, DraggingHalfAScreenWidthMovesTheShipTheWorldHalfWidth) {
    makeShip({-6, -11, 0});
    frame({finger(TouchPhase::Began, 135, 480)});
    frame({finger(TouchPhase::Moved, 405, 480)});
    EXPECT_NEAR(shipX(), -6 + 11.831f, 1e-4);
    EXPECT_NEAR(ship->position().y, -11, 1e-4);
    // A new touch anchors afresh: the jump between the fingers does not move the ship.
    frame({});
    frame({finger(TouchPhase::Began, 20, 900)});
    EXPECT_NEAR(shipX(), -6 + 11.831f, 1e-4);
    frame({finger(TouchPhase::Moved, 20, 900 - 96)});  // a tenth of the height down
    EXPECT_NEAR(ship->position().y, -11 - 4.2f, 1e-4);
}

TEST_F(ShipTest, ADragPastAnEdgePinsTheShipAndReversingMovesItBackAtOnce) {
    makeShip();
    frame({finger(TouchPhase::Began, 270, 480)});
    struct Step {
        float touchX;
        float shipX;
    };
    // 540 and beyond are outside the window; they count like any other position.
    const float right = ball->maxX, left = ball->minX;
    const Step steps[] = {{540, right}, {600, right},  {700, right},  {680, right - 0.876370f},
                          {0, left},    {-40, left},   {-20, left + 0.876370f}};
    for (const Step& s : steps) {
        frame({finger(TouchPhase::Moved, s.touchX, 480)});
        EXPECT_NEAR(shipX(), s.shipX, 1e-3) << "finger at " << s.touchX;
    }
    // The same at the top and bottom of the ship's zone.
    frame({finger(TouchPhase::Moved, 0, 960)});
    EXPECT_FLOAT_EQ(ship->position().y, ball->maxY);
    frame({finger(TouchPhase::Moved, 0, -500)});
    EXPECT_FLOAT_EQ(ship->position().y, ball->minY);
}

TEST_F(ShipTest, AShipPlacedUnderAHeldFingerMovesWithItWithoutJumping) {
    frame({finger(TouchPhase::Began, 400, 300)});
    frame({finger(TouchPhase::Moved, 420, 320)});
    engine.input().setSnapshot({{finger(TouchPhase::Moved, 420, 320)}, {}, false, {}, false});
    makeShip();  // as the controller places it mid-frame
    frame({finger(TouchPhase::Moved, 440, 320)});
    EXPECT_NEAR(shipX(), 0.876370f, 1e-4);
    EXPECT_NEAR(ship->position().y, -11, 1e-4);
}

TEST_F(ShipTest, TurningOrResizingTheScreenUnderAHeldFingerReanchorsTheDrag) {
    struct Row {
        const char* what;
        engine::ScreenInfo after;
        float worldPerPixelX;  // 2 · width / W after the change
    };
    const Row rows[] = {
        {"portrait to landscape", engine::screenOfSize(960, 540), 2 * 33.6129f / 960},
        {"a taller window", engine::screenOfSize(540, 1170), 2 * 11.831f / 540},
        {"a narrower window", engine::screenOfSize(400, 960), 2 * 11.831f / 400},
    };
    for (const Row& r : rows) {
        engine.input().setScreen(engine::screenOfSize(540, 960));
        makeShip();
        frame({finger(TouchPhase::Began, 270, 480)});
        frame({finger(TouchPhase::Moved, 282, 480)});
        const float before = shipX();
        EXPECT_NEAR(before, 12 * 2 * 11.831f / 540, 1e-4) << r.what;
        // The window changes under the held finger; the finger's pixel position now means
        // something else. Its next 10 px move right moves the ship by 10 px of the new screen.
        engine.input().setScreen(r.after);
        frame({finger(TouchPhase::Moved, 282, 270)});
        EXPECT_NEAR(shipX(), before, 1e-4) << r.what << ": the change alone does not move the ship";
        EXPECT_NEAR(ship->position().y, -11, 1e-4) << r.what;
        frame({finger(TouchPhase::Moved, 292, 270)});
        EXPECT_NEAR(shipX(), before + 10 * r.worldPerPixelX, 1e-3) << r.what;
        frame({});
        scene.remove(*ship);
        frame();
    }
}

TEST_F(ShipTest, AHitCountsOnceFreezesTheShipAndRemovesItLater) {
    makeShip();
    frame({finger(TouchPhase::Began, 270, 480)});
    ball->Hit();
    ball->Hit();  // a second contact during the same ship's last moments
    EXPECT_EQ(gc->hit, 1);
    EXPECT_TRUE(gc->nextLevelorHit);
    EXPECT_FALSE(ball->goodToMove);
    EXPECT_FALSE(ball->playing);
    frame({finger(TouchPhase::Moved, 500, 480)});
    EXPECT_FLOAT_EQ(shipX(), 0) << "a hit ship does not steer";
    engine::ObjectRef ref = ship->ref();
    frames(100);  // 0.69 s
    EXPECT_TRUE(ref);
    frames(10);
    EXPECT_FALSE(ref) << "gone 0.75 s after the hit";
    EXPECT_EQ(gc->hit, 1);
}

TEST_F(ShipTest, TheTitleGraphicRemovesTheShip) {
    makeShip();
    frame();
    scene.create("Title(Clone)");
    engine::ObjectRef ref = ship->ref();
    frame();
    EXPECT_FALSE(ref);
}

TEST_F(ShipTest, TheStoredShipPicksTheSpriteAndBadIndicesShowShipZero) {
    struct Row {
        int stored;
        int shown;  // index of ships[], or -1 for the template's own sprite
    };
    const Row rows[] = {{0, -1}, {1, 1}, {10, 10}, {11, -1}, {-1, -1}, {1000, -1}};
    for (const Row& r : rows) {
        game::PlayerShip look;
        for (int i = 0; i < game::shipCount; ++i) {
            look.ships[static_cast<std::size_t>(i)] = box("ship" + std::to_string(i), 1, 1);
        }
        const engine::Sprite* expected = r.shown < 0 ? nullptr : look.ships[static_cast<std::size_t>(r.shown)];
        EXPECT_EQ(look.shipSpriteFor(r.stored), expected) << "stored " << r.stored;
    }
    // The whole path: a controller holding 7 shows ship 7 on a new ship.
    gc->shipSprite = 7;
    engine::Object& s = actor("Ship(Clone)", "Player", {0, -11, 0}, 2.4f, 2.4f);
    auto& b = s.add<game::PlayerShip>();
    for (int i = 0; i < game::shipCount; ++i) b.ships[static_cast<std::size_t>(i)] = box("ship" + std::to_string(i), 1, 1);
    begin(s);
    EXPECT_EQ(s.get<engine::SpriteRenderer>()->sprite, engine.sprites().get("ship7"));
}

// Spawn times of shots seen while `touchesAt(frame)` gives the input, and the most in flight.
struct Firing {
    std::vector<float> spawned;
    int mostInFlight = 0;
};

class FiringTest : public ShipTest {
protected:
    template <class Input>
    Firing run(int n, Input touchesAt) {
        Firing f;
        std::vector<std::uint64_t> seen;
        for (int i = 0; i < n; ++i) {
            frame(touchesAt(i));
            std::vector<engine::Object*> shots = scene.findAllWithTag("Shot");
            f.mostInFlight = std::max(f.mostInFlight, static_cast<int>(shots.size()));
            for (engine::Object* s : shots) {
                if (std::find(seen.begin(), seen.end(), s->sequence()) != seen.end()) continue;
                seen.push_back(s->sequence());
                f.spawned.push_back(engine.time().time());
            }
        }
        return f;
    }
};

TEST_F(FiringTest, AutoFireShootsEvery015SecondsWithAtMostTwoInFlight) {
    makeShip();
    Firing f = run(288, [](int i) {  // two seconds with a finger down
        return std::vector<engine::Touch>{finger(i == 0 ? TouchPhase::Began : TouchPhase::Stationary, 270, 480)};
    });
    ASSERT_GE(f.spawned.size(), 4u);
    EXPECT_EQ(f.mostInFlight, 2);
    EXPECT_NEAR(f.spawned[1] - f.spawned[0], 0.15, 1.5 / 144);
    for (std::size_t i = 1; i < f.spawned.size(); ++i) EXPECT_GE(f.spawned[i] - f.spawned[i - 1], 0.15f);
    // The third waits until the first has left the top (30.3 units at 60 per second).
    EXPECT_NEAR(f.spawned[2] - f.spawned[0], 0.505, 3.0 / 144);
    // Shots start above the ship and go straight up.
    frame();
    for (engine::Object* s : scene.findAllWithTag("Shot")) EXPECT_FLOAT_EQ(s->position().x, 0);
}

TEST(FiringSound, EveryShotOfTheRealShipPlaysTheFiringSoundUnderTheMasterVolume) {
    struct Row {
        const char* what;
        std::optional<float> volume;  // the stored "volume", absent when empty
        float expected;               // the shot's authored 0.3 times the master volume
    };
    const Row rows[] = {{"no master volume", std::nullopt, 0.3f}, {"half", 0.5f, 0.15f}, {"muted", 0.0f, 0.0f}};
    for (const Row& r : rows) {
        CombatFixture t;
        t.engine.loadAssets(SKX_SOURCE_ASSETS);
        if (r.volume) t.engine.prefs().setFloat("volume", *r.volume);
        const engine::Object& ship = game::buildShipTemplate(t.engine, game::buildShotTemplate(t.engine));
        t.scene.spawn(ship, {0, -11, 0}, 0);
        for (int i = 0; i < 130; ++i) {  // 0.9 s with a finger down
            t.frame({CombatFixture::finger(i == 0 ? TouchPhase::Began : TouchPhase::Stationary, 270, 480)});
        }
        int shotSounds = 0;
        for (const platform::Audio::Play& play : t.engine.audio().recentPlays()) {
            if (play.name != "shot") continue;
            ++shotSounds;
            EXPECT_FLOAT_EQ(play.volume, r.expected) << r.what;
        }
        EXPECT_EQ(shotSounds, 4) << r.what << ": shots at 0, 0.15, 0.505 and 0.655 s";
    }
}

TEST(FiringCadence, ShotsLeaveTheSameNumberOfFramesApartAtEachRateEvenLateInAGame) {
    // The first frame at or past 0.15 s after the last shot, whatever the float clock's
    // rounding of that boundary (it falls exactly on a frame at 60 and 240 fps).
    struct Row {
        double fps;
        int framesApart;
    };
    const Row rows[] = {{30, 5}, {60, 9}, {144, 22}, {240, 36}};
    for (const Row& r : rows) {
        CombatFixture f;
        engine::Object& shot = f.engine.templates().make("Shot");
        shot.setTag("Shot");
        engine::Object& ship = f.actor("Ship(Clone)", "Player", {0, -11, 0}, 2.4f, 2.4f);
        ship.add<game::Shooting>().shotTemplate = &shot;
        f.begin(ship);
        // Half an hour of game clock first: there a float's step is about 0.1 ms.
        for (int i = 0; i < 5400; ++i) f.engine.frame(1.0 / 3, {});
        std::vector<int> shotFrames;
        for (int i = 0; i < 400; ++i) {
            engine::InputSnapshot input;
            input.touches.push_back(CombatFixture::finger(i == 0 ? TouchPhase::Began : TouchPhase::Stationary, 270, 480));
            f.engine.frame(1.0 / r.fps, std::move(input));
            // Shots here never move; clear them so only the cadence limits firing.
            for (engine::Object* o : f.scene.findAllWithTag("Shot")) {
                if (o->removed()) continue;
                shotFrames.push_back(i);
                f.scene.remove(*o);
            }
        }
        ASSERT_GE(shotFrames.size(), 10u) << r.fps << " fps";
        for (std::size_t k = 1; k < shotFrames.size(); ++k) {
            EXPECT_EQ(shotFrames[k] - shotFrames[k - 1], r.framesApart) << r.fps << " fps, shot " << k;
        }
    }
}

TEST_F(FiringTest, NoFingerNoShotsInAutoFire) {
    makeShip();
    Firing f = run(100, [](int) { return std::vector<engine::Touch>{}; });
    EXPECT_TRUE(f.spawned.empty());
}

TEST_F(FiringTest, TapModeFiresOnQuickReleasesAndOnAStillSecondFinger) {
    struct Row {
        const char* what;
        int holdFrames;     // frames between began and ended
        bool secondFinger;  // a second finger held still meanwhile
        int expectedShots;
    };
    const Row rows[] = {{"a tap of 0.1 s", 14, false, 1},
                        {"a tap of one frame", 1, false, 1},
                        {"a hold of 0.3 s", 43, false, 0},
                        {"a hold of 1 s", 144, false, 0},
                        {"a still second finger for 1 s", 144, true, 3}};
    for (const Row& r : rows) {
        CombatFixture f;
        f.engine.prefs().setInt("AutoFire", 0);
        engine::Object& shot = f.engine.templates().make("Shot");
        shot.setTag("Shot");
        engine::Object& s = f.actor("Ship(Clone)", "Player", {0, -11, 0}, 2.4f, 2.4f);
        s.add<game::Shooting>().shotTemplate = &shot;
        f.begin(s);
        f.frames(144);  // the game clock well past the tap window of a touch at 0
        for (engine::Object* o : f.scene.findAllWithTag("Shot")) f.scene.remove(*o);
        f.frame();
        int spawned = 0;
        for (int i = 0; i <= r.holdFrames + 60; ++i) {
            std::vector<engine::Touch> touches;
            if (i <= r.holdFrames) {
                TouchPhase phase = i == 0 ? TouchPhase::Began : (i == r.holdFrames ? TouchPhase::Ended : TouchPhase::Moved);
                touches.push_back(finger(phase, 270, 480));
                if (r.secondFinger && i > 0) touches.push_back(finger(TouchPhase::Stationary, 100, 100, 1));
            }
            f.frame(touches);
            // Shots here never move; clear them so only the cadence limits firing.
            for (engine::Object* o : f.scene.findAllWithTag("Shot")) {
                if (!o->removed()) {
                    ++spawned;
                    f.scene.remove(*o);
                }
            }
        }
        // One second of a still second finger: a shot every 0.15 s after the first frame.
        if (r.secondFinger) {
            EXPECT_GE(spawned, 6) << r.what;
        } else {
            EXPECT_EQ(spawned, r.expectedShots) << r.what;
        }
    }
}

TEST_F(FiringTest, APlayerHitForcesFiringOnAndClearsTheShotsInFlight) {
    makeShip();
    engine.prefs().setInt("AutoFire", 0);
    gc->nextLevelorHit = true;  // replaying after a hit: any finger fires, tap mode or not
    run(1, [](int) { return std::vector<engine::Touch>{finger(TouchPhase::Began, 270, 480)}; });
    EXPECT_EQ(count("Shot"), 1);
    frame();
    EXPECT_EQ(count("Shot"), 0) << "shots vanish while the hit is handled";

    gc->nextLevelorHit = false;
    engine.prefs().setInt("AutoFire", 1);
    run(60, [](int) { return std::vector<engine::Touch>{finger(TouchPhase::Stationary, 270, 480)}; });
    ASSERT_EQ(count("Shot"), 2);
    ball->Hit();
    frame();
    EXPECT_EQ(count("Shot"), 0);
}

struct TestToggle : engine::ComponentOf<TestToggle>, game::Toggle {
    bool on = true;
    game::AutoFireToggle* bound = nullptr;  // the change handler, as the panel binds it
    bool isOn() const override { return on; }
    void setIsOn(bool value) override {
        on = value;
        if (bound != nullptr) bound->storeState();
    }
};

TEST(AutoFireToggle, KeepsThePreferenceAndTheToggleInStep) {
    struct Row {
        const char* what;
        std::optional<int> stored;
        bool authored;
        bool shownAfterStart;
        int storedAfterStart;
    };
    const Row rows[] = {{"first run, toggle authored on", std::nullopt, true, true, 1},
                        {"first run, toggle authored off", std::nullopt, false, false, 1},
                        {"stored 0", 0, true, false, 0},
                        {"stored 1", 1, false, true, 1},
                        {"stored 7", 7, false, true, 7}};
    for (const Row& r : rows) {
        CombatFixture f;
        if (r.stored) f.engine.prefs().setInt("AutoFire", *r.stored);
        engine::Object& o = f.scene.create("AutoFireToggle");
        auto& toggle = o.add<TestToggle>();
        toggle.on = r.authored;
        auto& store = o.add<game::AutoFireToggle>();
        f.begin(o);
        EXPECT_EQ(store.toggle, &toggle) << r.what;
        EXPECT_EQ(toggle.on, r.shownAfterStart) << r.what;
        EXPECT_EQ(f.engine.prefs().getInt("AutoFire", -1), r.storedAfterStart) << r.what;
        toggle.bound = &store;
        toggle.setIsOn(false);
        EXPECT_EQ(f.engine.prefs().getInt("AutoFire", -1), 0) << r.what;
        toggle.setIsOn(true);
        EXPECT_EQ(f.engine.prefs().getInt("AutoFire", -1), 1) << r.what;
    }
}

}  // namespace
