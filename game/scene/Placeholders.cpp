#include "game/scene/Placeholders.h"

#include <string>

#include "engine/Button.h"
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

constexpr int actorOrder = 3;
constexpr int panelOrder = 110;

gameControler* controllerOf(const engine::Scene& scene) {
    Object* master = scene.find(names::MasterMind);
    return master != nullptr ? master->get<gameControler>() : nullptr;
}

Object& addPanelButton(Engine& engine, Object& panel, const char* name, const char* label, const char* action,
                       engine::Vec3 at, void (*choose)(gameControler&)) {
    Object& button = engine.templates().make(name, &panel);
    button.transform().setLocalPosition(at);
    auto& text = button.add<engine::TextRenderer>();
    text.text = label;
    text.size = 1.4f;
    text.sortingOrder = panelOrder;
    auto& b = button.add<engine::Button>();
    b.action = action;
    b.size = {10, 2.5f};
    b.onClick = [choose](Object& self) {
        engine::Scene& scene = *self.scene();
        if (gameControler* gc = controllerOf(scene)) choose(*gc);
        scene.remove(self.parent() != nullptr ? *self.parent() : self);
    };
    return button;
}

}  // namespace

const Object& makeShipTemplate(Engine& engine) { return buildShipTemplate(engine, makeShotTemplate(engine)); }

const Object& makeShotTemplate(Engine& engine) { return buildShotTemplate(engine); }

const Object& makeDisruptorTemplate(Engine& engine) { return buildDisruptorTemplate(engine); }

const Object& makeLivesMessageTemplate(Engine& engine) {
    Object& message = engine.templates().make("LivesMessage");
    auto& text = message.add<engine::TextRenderer>();
    text.size = 2;
    text.color = {1, 0.85f, 0.3f, 1};
    message.add<LivesMessageStandIn>();
    return message;
}

const Object& makeContinuePanelTemplate(Engine& engine) {
    Object& panel = engine.templates().make("ContinuePanel");
    panel.setTag(std::string(tags::Buttons));
    auto& heading = panel.add<engine::TextRenderer>();
    heading.text = "CONTINUE?";
    heading.size = 2.2f;
    heading.sortingOrder = panelOrder;
    panel.add<ContinueStandIn>();
    addPanelButton(engine, panel, std::string(names::Coin).c_str(), "[ YES ]", "continueGame", {0, -3, 0},
                   [](gameControler& gc) { gc.conitune(); });
    addPanelButton(engine, panel, "No", "[ NO ]", "declineContinue", {0, -6, 0},
                   [](gameControler& gc) { gc.GameOv(); });
    return panel;
}

void addSegmentCollisions(Object& segmentTemplate) { addCrawlerCollisions(segmentTemplate); }

}  // namespace game
