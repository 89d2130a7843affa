#pragma once
// Templates of the ship, its shot and the disruptor, each declared once, in the current
// scene's template store; and the contact lists of crawler segments.
namespace engine {
class Engine;
class Object;
}  // namespace engine

namespace game {

// A shot (tag "Shot"): climbs, and damages hedges, segments and the disruptor it touches.
const engine::Object& buildShotTemplate(engine::Engine& engine);
// "Ship" (tag "Player"): steered by drags, fires `shot`, with the eleven selectable looks.
const engine::Object& buildShipTemplate(engine::Engine& engine, const engine::Object& shot);
// The disruptor (tag "evil"): bounces about the ship's zone.
const engine::Object& buildDisruptorTemplate(engine::Engine& engine);
// Contacts of a crawler segment: a segment may become a head while it runs, so every one
// lists what a head tests (hedges, heads, the ship); a body's pass tests only the ship.
void addCrawlerCollisions(engine::Object& segmentTemplate);

}  // namespace game
