#pragma once
// Stand-ins for pieces of the game that are built elsewhere: each is made in one function
// so that the real template replaces it in one place.
namespace engine {
class Engine;
class Object;
}  // namespace engine

namespace game {

// "Ship" (tag "Player") with its shot: the combat templates.
const engine::Object& makeShipTemplate(engine::Engine& engine);
// A shot (tag "Shot").
const engine::Object& makeShotTemplate(engine::Engine& engine);
// The disruptor (tag "evil"): the combat template.
const engine::Object& makeDisruptorTemplate(engine::Engine& engine);
// Contacts of a crawler segment template: heads turn at hedges and at other heads, and a
// RoboNuke's heads wear hedges down.
void addSegmentCollisions(engine::Object& segmentTemplate);

}  // namespace game
