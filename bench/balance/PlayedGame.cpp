#include "bench/balance/PlayedGame.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <limits>

#include "engine/input/Button.h"
#include "engine/Engine.h"
#include "game/combat/PlayerShip.h"
#include "game/playfield/SceneVocabulary.h"
#include "game/playfield/GameController.h"
#include "game/scene/Scenes.h"

namespace balance {
namespace {

using engine::Object;
using engine::TouchPhase;
using engine::Vec2;

// A quick finger: the bot moves the ship at most this many units a second.
constexpr float handSpeed = 30;
// Below this the ship counts as on its aim and the finger stays still.
constexpr float onAim = 0.01f;
// Between two frames nothing the bot looks at moves farther than this; a bigger change of
// the nearest segment or the disruptor is another one, not a move.
constexpr float sameThing = 1.5f;

class Bot {
public:
    Bot(engine::Engine& engine, const Policy& policy) : engine_(engine), policy_(policy) {}

    engine::InputSnapshot next(double now, double dt) {
        remember(now);
        engine::InputSnapshot input;
        if (!fingerDown(policy_)) return input;
        const Object* ship = engine_.scene().find(game::names::ShipClone);
        const engine::ScreenInfo& screen = engine_.input().screen();
        if (!down_) {
            down_ = true;
            finger_ = {screen.width / 2.0f, screen.height / 2.0f};
            input.touches.push_back({0, TouchPhase::Began, finger_});
            return input;
        }
        TouchPhase phase = TouchPhase::Stationary;
        if (const game::PlayerShip* ball = ship != nullptr ? ship->get<game::PlayerShip>() : nullptr;
            ball != nullptr && ball->goodToMove) {
            const Zone zone{ball->minX, ball->maxX, ball->minY, ball->maxY};
            const Vec2 at = ship->position().xy();
            if (std::optional<Vec2> target = aim(policy_, seen(), at, zone)) {
                Vec2 move{target->x - at.x, target->y - at.y};
                const float length = std::sqrt(move.x * move.x + move.y * move.y);
                const float reach = handSpeed * static_cast<float>(dt);
                if (length > reach) move = {move.x * reach / length, move.y * reach / length};
                if (length > onAim) {
                    // Pixels per unit of the track-ball's screen-to-world mapping.
                    finger_.x += move.x * static_cast<float>(screen.width) / (2 * ball->width);
                    finger_.y += move.y * static_cast<float>(screen.height) / (2 * ball->height);
                    phase = TouchPhase::Moved;
                }
            }
        }
        input.touches.push_back({0, phase, finger_});
        return input;
    }

private:
    // The sight of this frame joins the history; what the bot acts on is the field as it
    // stood exactly a reaction ago on the game clock, between the two frames around that
    // moment, so a 0.3 s reaction is 0.3 s at every frame rate.
    void remember(double now) {
        history_.push_back({now, look()});
        seenAt_ = now - policy_.reaction;
        while (history_.size() > 2 && history_[1].first <= seenAt_ + 1e-9) history_.pop_front();
    }
    Sight seen() const {
        const auto& [before, older] = history_.front();
        if (history_.size() < 2 || seenAt_ <= before) return older;
        const auto& [after, newer] = history_[1];
        const double f = std::min(1.0, (seenAt_ - before) / (after - before));
        return {between(older.nearestSegment, newer.nearestSegment, f), between(older.disruptor, newer.disruptor, f)};
    }
    // A thing seen in both frames is where it stood between them; one that appeared,
    // vanished or was replaced by another (a jump) is as the older frame showed it.
    static std::optional<Vec2> between(const std::optional<Vec2>& a, const std::optional<Vec2>& b, double f) {
        if (!a || !b) return f < 1 ? a : b;
        const float dx = b->x - a->x;
        const float dy = b->y - a->y;
        if (dx * dx + dy * dy > sameThing * sameThing) return f < 1 ? a : b;
        const auto t = static_cast<float>(f);
        return Vec2{a->x + dx * t, a->y + dy * t};
    }
    Sight look() const {
        Sight sight;
        engine::Scene& scene = engine_.scene();
        const Object* ship = scene.find(game::names::ShipClone);
        const Vec2 at = ship != nullptr ? ship->position().xy() : Vec2{0, -11};
        float best = std::numeric_limits<float>::max();
        for (std::string_view tag : {game::tags::Head, game::tags::Tail}) {
            for (const Object* segment : scene.findAllWithTag(tag)) {
                const Vec2 p = segment->position().xy();
                const float d = (p.x - at.x) * (p.x - at.x) + (p.y - at.y) * (p.y - at.y);
                if (d < best) {
                    best = d;
                    sight.nearestSegment = p;
                }
            }
        }
        if (const Object* evil = scene.findWithTag(game::tags::Evil)) sight.disruptor = evil->position().xy();
        return sight;
    }

    engine::Engine& engine_;
    const Policy& policy_;
    bool down_ = false;
    Vec2 finger_{};
    std::deque<std::pair<double, Sight>> history_;
    double seenAt_ = 0;  // the game time the bot's sight shows
};

bool pressStart(engine::Scene& scene) {
    for (Object* o : scene.objects()) {
        auto* button = o->get<engine::Button>();
        if (button != nullptr && button->action == "startGame" && !o->removed() && o->activeInHierarchy()) {
            button->press();
            return true;
        }
    }
    return false;
}

}  // namespace

GameResult playGame(const GameSetup& setup) {
    engine::Engine engine({}, {}, setup.seed);
    engine.loadAssets(SKX_SOURCE_ASSETS);
    game::registerScenes(engine, {});
    engine.loadScene(game::gameSceneIndex);
    const double dt = 1.0 / setup.fps;
    while (!pressStart(engine.scene())) engine.frame(dt, {});
    engine.frame(dt, {});

    const auto& gc = *engine.scene().find(game::names::MasterMind)->get<game::GameController>();
    const double start = engine.time().gameSecondsExact();
    Bot bot(engine, setup.policy);
    GameResult result;
    for (;;) {
        const double now = engine.time().gameSecondsExact() - start;
        if (gc.hit >= 3) break;
        if (now >= setup.capSeconds) {
            result.capped = true;
            break;
        }
        engine.frame(dt, bot.next(now, dt));
    }
    result.seconds = engine.time().gameSecondsExact() - start;
    result.waves = gc.x;
    result.score = gc.score;
    return result;
}

}  // namespace balance
