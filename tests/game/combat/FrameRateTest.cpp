// The same seed and script at 60 and 144 frames a second: the disruptors come at the same
// game times. The ship stands still at its spawn point with no finger down and disruptors
// are on from the first wave, so each one hunts the ship down and the next comes after the
// wave restarts with a new ship; the crawler is still far above when the third hit ends
// the game. Each disruptor is timed from the last frame its timer restarted (a ship placed,
// a wave started): when those come is a matter of frames and fixed steps (the old wave's
// segments go at a step), the timer is not.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/input/Button.h"
#include "engine/Engine.h"
#include "game/playfield/GameController.h"
#include "game/scene/Scenes.h"

namespace {

struct Timeline {
    std::vector<double> disruptors;  // game time (since the start) of each disruptor's first frame
    std::vector<double> sinceRestart;  // for each, the game time since its timer restarted
    int hits = 0;
};

Timeline play(double fps) {
    engine::Engine engine({}, {}, 7);
    engine.loadAssets(SKX_SOURCE_ASSETS);
    game::registerScenes(engine, {});
    engine.loadScene(game::gameSceneIndex);
    const double dt = 1 / fps;
    for (bool pressed = false; !pressed;) {
        engine.frame(dt, {});
        for (engine::Object* o : engine.scene().objects()) {
            auto* b = o->get<engine::Button>();
            if (b != nullptr && b->action == "startGame" && !o->removed() && !pressed) pressed = (b->press(), true);
        }
    }
    auto& gc = *engine.scene().find("MasterMind")->get<game::GameController>();
    gc.disruptorsOn = true;
    const double start = engine.time().gameSecondsExact();
    Timeline t;
    bool evil = false;
    double restart = 0;
    for (int f = 0; f < static_cast<int>(fps * 60) && gc.hit < 3; ++f) {
        engine.frame(dt, {});
        const double now = engine.time().gameSecondsExact() - start;
        if (gc.sTime == 0) restart = now;
        const bool evilNow = engine.scene().findWithTag("evil") != nullptr;
        if (evilNow && !evil) {
            t.disruptors.push_back(now);
            t.sinceRestart.push_back(now - restart);
        }
        evil = evilNow;
    }
    t.hits = gc.hit;
    return t;
}

TEST(FrameRate, DisruptorsComeAtTheSameGameTimesAt60And144FramesASecond) {
    const Timeline at60 = play(60);
    const Timeline at144 = play(144);
    ASSERT_EQ(at60.hits, 3) << "each disruptor takes a ship";
    ASSERT_EQ(at144.hits, 3);
    ASSERT_EQ(at60.disruptors.size(), 3u);
    ASSERT_EQ(at144.disruptors.size(), 3u);
    const double frame = 1.0 / 60;
    for (std::size_t i = 0; i < 3; ++i) {
        // 225 frames of 60 a second after the restart, at both rates within a frame.
        EXPECT_NEAR(at60.sinceRestart[i], 3.75, frame) << "disruptor " << i + 1;
        EXPECT_NEAR(at144.sinceRestart[i], at60.sinceRestart[i], frame) << "disruptor " << i + 1;
        // And the games keep in step: each comes within a few frames of the other's.
        EXPECT_NEAR(at144.disruptors[i], at60.disruptors[i], 0.1) << "disruptor " << i + 1;
    }
}

}  // namespace
