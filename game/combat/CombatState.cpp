/*
 * Registers three writers that each fill one key of a JSON state object from the live scene. They
 * look their objects up again on each call and hold no pointers between calls, so they go on
 * working as ships, shots and the disruptor come and go. They read the scene without changing it.
 */
#include "game/combat/CombatState.h"

#include "engine/Engine.h"
#include "game/combat/PlayerShip.h"
#include "game/combat/Disruptor.h"
#include "game/playfield/SceneVocabulary.h"

namespace game {
namespace {

nlohmann::json positionOf(const engine::Object& o) {
    engine::Vec3 p = o.position();
    return {p.x, p.y, p.z};
}

void writeShip(engine::Engine& engine, nlohmann::json& state) {
    const engine::Object* ship = engine.scene().find(names::ShipClone);
    const PlayerShip* ball = ship != nullptr ? ship->get<PlayerShip>() : nullptr;
    // One test covers both a missing ship and a ship object without its PlayerShip, so the key is
    // null rather than holding a partial record.
    if (ball == nullptr) {
        state["ship"] = nullptr;
        return;
    }
    state["ship"] = {{"id", ship->sequence()},
                     {"pos", positionOf(*ship)},
                     {"goodToMove", ball->goodToMove},
                     {"playing", ball->playing}};
}

void writeShots(engine::Engine& engine, nlohmann::json& state) {
    // Starting from an explicit array makes a scene without shots give [] rather than null.
    nlohmann::json shots = nlohmann::json::array();
    for (const engine::Object* shot : engine.scene().findAllWithTag(tags::Shot)) {
        shots.push_back({{"id", shot->sequence()}, {"pos", positionOf(*shot)}});
    }
    state["shots"] = std::move(shots);
}

void writeDisruptor(engine::Engine& engine, nlohmann::json& state) {
    const engine::Object* evil = engine.scene().findWithTag(tags::Evil);
    const Disruptor* mover = evil != nullptr ? evil->get<Disruptor>() : nullptr;
    if (mover == nullptr) {
        state["disruptor"] = nullptr;
        return;
    }
    state["disruptor"] = {{"id", evil->sequence()},
                          {"pos", positionOf(*evil)},
                          {"speedX", mover->speedX},
                          {"speedY", mover->speedY},
                          {"mod", mover->mod}};
}

}  // namespace

void addCombatStateWriters(engine::Engine& engine) {
    engine.addStateWriter(writeShip);
    engine.addStateWriter(writeShots);
    engine.addStateWriter(writeDisruptor);
}

}  // namespace game
