#include "game/combat/CombatTemplates.h"

#include <string>

#include "engine/audio/AudioSource.h"
#include "engine/Engine.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/time/StepInterpolation.h"
#include "game/combat/PlayerShip.h"
#include "game/combat/Shot.h"
#include "game/combat/Contacts.h"
#include "game/combat/Disruptor.h"
#include "game/combat/Shooting.h"
#include "game/playfield/SceneVocabulary.h"

namespace game {
namespace {

using engine::Engine;
using engine::Object;

// Above the hedges and the crawler, under the title and texts.
constexpr int shotOrder = 3;
constexpr int shipOrder = 4;
constexpr int disruptorOrder = 4;

// The ship art is 2.4 units across; drawn at half size (1.2, a little more than a crawler
// segment) it fits the screen at the sides of its zone (see PlayerShip).
constexpr float shipScale = 0.5f;
// Margin by which movers shrink the ship's rectangle: the ship's 0.6 half-size less 0.2
// leaves the 0.8 × 0.8 contact box the full-size art had with the usual 0.8 margin.
constexpr float shipMargin = 0.2f;
// Margin by which the disruptor shrinks the ship's rectangle: 0.02 of the ship's 0.6
// half-size is left, so the disruptor hits only when it covers the ship's centre, and may
// brush a wing without a hit. A player who steers under the crawler and pays it no heed
// then lasts about a minute; its lowest sweep (y −17, 0.57 half-height) still covers the
// centre of a ship at the bottom of the zone (see PlayerShip), so no spot is safe.
constexpr float disruptorShipMargin = 0.58f;

// The shot is drawn and tested 1.6 times as wide as its art (0.6 units): a ship that keeps
// firing meets a disruptor coming down on it a little sooner, which keeps a player who
// steers under the crawler (and pays the disruptor no heed) alive past wave 2 for a while.
constexpr float shotWidthScale = 1.6f;

void setShipMargin(Contacts& contacts, float margin = shipMargin) {
    contacts.shipMarginX = margin;
    contacts.shipMarginY = margin;
}

const engine::Sprite* sprite(Engine& engine, const std::string& name) { return engine.sprites().get(name); }

}  // namespace

const Object& buildShotTemplate(Engine& engine) {
    Object& shot = engine.templates().make("Shot");
    shot.setTag(std::string(tags::Shot));
    shot.transform().setLocalScale({shotWidthScale, 1, 1});
    shot.add<engine::SpriteRenderer>(sprite(engine, "shot"), shotOrder);
    shot.add<engine::AudioSource>("shot", 0.3f);
    shot.add<Shot>();
    shot.add<Contacts>().watchedTags = {std::string(tags::Wall), std::string(tags::Head), std::string(tags::Tail),
                                    std::string(tags::Evil)};
    return shot;
}

const Object& buildShipTemplate(Engine& engine, const Object& shot) {
    Object& ship = engine.templates().make(std::string(names::Ship));
    ship.setTag(std::string(tags::Player));
    ship.transform().setLocalScale({shipScale, shipScale, 1});
    ship.add<engine::SpriteRenderer>(sprite(engine, "ship-0"), shipOrder);
    ship.add<engine::AudioSource>("hit", 0.7f);
    auto& ball = ship.add<PlayerShip>();
    for (int i = 0; i < shipCount; ++i) ball.ships[static_cast<std::size_t>(i)] = sprite(engine, "ship-" + std::to_string(i));
    ship.add<Shooting>().shotTemplate = &shot;
    return ship;
}

const Object& buildDisruptorTemplate(Engine& engine) {
    Object& disruptor = engine.templates().make("Disruptor");
    disruptor.setTag(std::string(tags::Evil));
    disruptor.add<engine::SpriteRenderer>(sprite(engine, "disruptor-0"), disruptorOrder);
    disruptor.add<engine::AudioSource>("buzz", 0.35f);
    auto& mover = disruptor.add<Disruptor>();
    mover.head0 = sprite(engine, "disruptor-0");
    mover.head1 = sprite(engine, "disruptor-1");
    mover.head2 = sprite(engine, "disruptor-2");
    mover.head3 = sprite(engine, "disruptor-3");
    disruptor.add<engine::StepInterpolation>();  // moves in fixed steps
    auto& contacts = disruptor.add<Contacts>();
    contacts.watchedTags = {std::string(tags::Shot), std::string(tags::Player)};
    setShipMargin(contacts, disruptorShipMargin);
    return disruptor;
}

void addCrawlerCollisions(Object& segmentTemplate) {
    auto& contacts = segmentTemplate.add<Contacts>();
    contacts.watchedTags = {std::string(tags::Wall), std::string(tags::Head), std::string(tags::Player)};
    setShipMargin(contacts);
}

}  // namespace game
