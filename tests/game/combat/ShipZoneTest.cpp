// The ship's zone in the real game: the ship can be hit wherever it can go (so the first
// wave, which has no disruptor, always ends), a shot from the side of the zone reaches a
// hedge at the edge of its row, the disruptor's lowest sweep reaches a ship at the bottom,
// and the ship stays on screen.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/input/Button.h"
#include "engine/Engine.h"
#include "engine/render/SpriteRenderer.h"
#include "game/combat/CollisionGeometry.h"
#include "game/combat/Contacts.h"
#include "game/combat/Disruptor.h"
#include "game/combat/PlayerShip.h"
#include "game/playfield/RemoveHedge.h"
#include "game/playfield/GameController.h"
#include "game/playfield/HedgeRow.h"
#include "game/scene/Scenes.h"

namespace {

using engine::Object;
using engine::Touch;
using engine::TouchPhase;

constexpr double frameSeconds = 1.0 / 144.0;

// The game as the app builds it, with its art (contacts use the sprites' sizes), on the
// runner's 540 × 960 screen.
struct PlayedGame {
    engine::Engine engine{{}, {}, 7};
    engine::Scene& scene = engine.scene();

    PlayedGame() {
        engine.loadAssets(SKX_SOURCE_ASSETS);
        game::registerScenes(engine, {});
        engine.loadScene(game::gameSceneIndex);
    }
    game::GameController& gc() const { return *scene.find("MasterMind")->get<game::GameController>(); }
    Object* ship() const { return scene.find("Ship(Clone)"); }
    void frame(std::vector<Touch> touches = {}) {
        engine::InputSnapshot input;
        input.touches = std::move(touches);
        engine.frame(frameSeconds, std::move(input));
    }
    // Presses the title's start button as soon as it is up, and lets the first wave come.
    void start() {
        for (bool pressed = false; !pressed;) {
            frame();
            for (Object* o : scene.objects()) {
                auto* b = o->get<engine::Button>();
                if (b != nullptr && b->action == "startGame" && !o->removed() && !pressed) pressed = (b->press(), true);
            }
        }
        for (int i = 0; i < 10; ++i) frame();
    }
    // Drags the ship with finger 0 far past the given corner of its zone (pixels: `dx`,
    // `dy` from the centre), where it is pinned, and lets go: the ship stays there.
    void park(float dx, float dy) {
        frame({{0, TouchPhase::Began, {270, 480}}});
        frame({{0, TouchPhase::Moved, {270 + dx, 480 + dy}}});
        frame({{0, TouchPhase::Ended, {270 + dx, 480 + dy}}});
    }
};

TEST(ShipZone, AShipParkedAtTheTopOrBottomOfItsZoneIsHitThereInTheFirstWave) {
    // Corners and middle of the bottom and top edges; nothing fires, so the crawler of the
    // first wave comes down whole, and only it can reach the ship.
    const float sides[] = {-2000, 0, 2000};
    for (float dy : {-2000.0f, 2000.0f}) {
        for (float dx : sides) {
            PlayedGame g;
            g.start();
            g.park(dx, dy);
            Object* ship = g.ship();
            ASSERT_NE(ship, nullptr);
            const auto* ball = ship->get<game::PlayerShip>();
            const engine::Vec3 parked = ship->position();
            EXPECT_FLOAT_EQ(parked.y, dy < 0 ? ball->minY : ball->maxY);
            // Four minutes of play at most; a crawler reaches the bottom well within one.
            for (int f = 0; f < 144 * 240 && g.gc().hit == 0; ++f) g.frame();
            ASSERT_EQ(g.gc().hit, 1) << "never hit at x " << parked.x << ", y " << parked.y;
            EXPECT_EQ(g.gc().x, 1) << "in the first wave";
            EXPECT_EQ(ship->position().x, parked.x) << "hit where it was parked";
            EXPECT_EQ(ship->position().y, parked.y);
        }
    }
}

TEST(ShipZone, AShotFromTheSideOfTheZoneReachesAHedgeAtTheEdgeOfItsRow) {
    for (float side : {1.0f, -1.0f}) {
        PlayedGame g;
        g.start();
        // The lowest row, the first a shot meets: one hedge at the very edge, the other
        // moved to the middle; hedges of other rows kept out of the shots' column.
        Object* lowest = nullptr;
        for (Object* o : g.scene.objects()) {
            if (o->get<game::HedgeRow>() != nullptr && (lowest == nullptr || o->position().y < lowest->position().y)) {
                lowest = o;
            }
        }
        ASSERT_NE(lowest, nullptr);
        auto* row = lowest->get<game::HedgeRow>();
        ASSERT_TRUE(row->firstHedge && row->secondHedge);
        Object* edge = row->firstHedge.get();
        edge->setPosition({side * game::HedgeRow::rowHalfWidth, lowest->position().y, 0});
        row->secondHedge.get()->setPosition({0, lowest->position().y, 0});
        for (Object* o : g.scene.findAllWithTag("Wall")) {
            if (o != edge && std::abs(o->position().x) > 9) o->setPosition({0, o->position().y, 0});
        }
        // Finger held at the side: the ship is pinned there and fires all the while.
        g.frame({{0, TouchPhase::Began, {270, 480}}});
        for (int f = 0; f < 144 && edge->get<game::RemoveHedge>()->hitCount == 0; ++f) {
            g.frame({{0, TouchPhase::Moved, {270 + side * (2000 + static_cast<float>(f)), 480}}});
        }
        Object* ship = g.ship();
        ASSERT_NE(ship, nullptr);
        const auto* ball = ship->get<game::PlayerShip>();
        EXPECT_FLOAT_EQ(ship->position().x, side > 0 ? ball->maxX : ball->minX);
        EXPECT_EQ(edge->get<game::RemoveHedge>()->hitCount, 1) << "side " << side;
        // The whole ship is on the 540 × 960 screen: 21 units above and below the centre,
        // so 21 · 540 / 960 to either side.
        const engine::Bounds drawn = ship->get<engine::SpriteRenderer>()->bounds();
        EXPECT_LE(std::abs(drawn.center.x) + drawn.extents.x, 21.0f * 540 / 960) << "side " << side;
        EXPECT_GE(drawn.center.y - drawn.extents.y, -21.0f);
    }
}

TEST(ShipZone, TheDisruptorHitsAShipWhoseCentreItCoversDownToTheBottomOfTheZone) {
    PlayedGame g;
    g.start();
    Object* ship = g.ship();
    ASSERT_NE(ship, nullptr);
    const auto* ball = ship->get<game::PlayerShip>();
    const Object* disruptor = g.engine.templates().find("Disruptor");
    ASSERT_NE(disruptor, nullptr);
    const auto* contacts = disruptor->get<game::Contacts>();
    ASSERT_NE(contacts, nullptr);
    const engine::Vec3 scale = disruptor->transform().localScale();
    const engine::Vec2 margin{contacts->shipMarginX * scale.x, contacts->shipMarginY * scale.y};
    const engine::Vec2 half = game::halfSizeOf(*disruptor);
    const engine::Vec2 shipHalf = game::halfSizeOf(*ship);
    ASSERT_GT(half.y, 0);
    // The disruptor at its floor, beside a ship parked at the bottom of the zone (the ship's
    // x, and how far the ship's centre lies inside (+) or outside (−) the disruptor's box).
    struct Row {
        float shipX;
        float centreInside;
        bool hit;
    };
    const Row rows[] = {{0, half.x, true},         {ball->minX, 0.05f, true}, {ball->maxX, 0.05f, true},
                        {0, -0.1f, false},         {ball->minX, -0.3f, false}};
    for (const Row& r : rows) {
        const engine::Vec2 shipAt{r.shipX, ball->minY};
        const float inward = r.shipX > 0 ? -1.0f : 1.0f;  // the disruptor on the field's side
        const engine::Vec2 at{r.shipX + inward * (half.x - r.centreInside), game::Disruptor::bottom};
        ASSERT_LE(std::abs(at.x), game::Disruptor::side) << "a place the disruptor can be";
        EXPECT_EQ(game::contact(at, half, false, shipAt, shipHalf, true, margin), r.hit)
            << "ship at x " << r.shipX << ", centre " << r.centreInside << " inside";
        // The picture overlaps the ship's wing in every row: only the covered centre counts.
        EXPECT_LT(std::abs(at.x - shipAt.x), half.x + shipHalf.x);
    }
}

}  // namespace
