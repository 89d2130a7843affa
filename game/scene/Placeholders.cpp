#include "game/scene/Placeholders.h"

#include <string>

#include "engine/Engine.h"
#include "engine/SpriteRenderer.h"
#include "game/combat/CombatTemplates.h"
#include "game/playfield/SceneVocabulary.h"
#include "game/playfield/gameControler.h"
#include "game/scene/PlaceholderParts.h"

namespace game {
namespace {

using engine::Engine;
using engine::Object;

constexpr int panelOrder = 110;

}  // namespace

const Object& makeShipTemplate(Engine& engine) { return buildShipTemplate(engine, makeShotTemplate(engine)); }

const Object& makeShotTemplate(Engine& engine) { return buildShotTemplate(engine); }

const Object& makeDisruptorTemplate(Engine& engine) { return buildDisruptorTemplate(engine); }

const Object& makeContinuePanelTemplate(Engine& engine) {
    Object& panel = engine.templates().make("ContinuePanel");
    panel.setTag(std::string(tags::Buttons));
    auto& heading = panel.add<engine::TextRenderer>();
    heading.text = "GAME OVER";
    heading.size = 2.2f;
    heading.sortingOrder = panelOrder;
    panel.add<ContinueStandIn>();
    return panel;
}

void addSegmentCollisions(Object& segmentTemplate) { addCrawlerCollisions(segmentTemplate); }

}  // namespace game
