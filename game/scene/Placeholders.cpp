/*
 * Forwards the ship, shot, disruptor and segment contact factories to their combat builders; the
 * ship's first builds a shot template and hands it to the ship builder.
 */
#include "game/scene/Placeholders.h"

#include "engine/Engine.h"
#include "game/combat/CombatTemplates.h"

namespace game {

using engine::Engine;
using engine::Object;

const Object& makeShipTemplate(Engine& engine) { return buildShipTemplate(engine, makeShotTemplate(engine)); }

const Object& makeShotTemplate(Engine& engine) { return buildShotTemplate(engine); }

const Object& makeDisruptorTemplate(Engine& engine) { return buildDisruptorTemplate(engine); }

void addSegmentCollisions(Object& segmentTemplate) { addCrawlerCollisions(segmentTemplate); }

}  // namespace game
