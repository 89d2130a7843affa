#include "game/scene/HudTemplates.h"

#include <string>

#include "engine/Engine.h"
#include "engine/ui/Element.h"
#include "engine/ui/Image.h"
#include "engine/ui/Layer.h"
#include "engine/ui/Scaler.h"
#include "engine/ui/TemplateParts.h"
#include "engine/ui/Text.h"
#include "game/hud/LivesDisplayKeeper.h"
#include "game/hud/death.h"
#include "game/hud/flashyText.h"
#include "game/hud/score.h"
#include "game/playfield/SceneVocabulary.h"

namespace game {
namespace {

using engine::Engine;
using engine::Object;
using engine::Vec2;
using ui::addText;
using ui::makeElement;

// Every HUD length is in units of this screen. The layer scales by the geometric mean of
// the width and height ratios, so narrower phones (20:9) keep nearly 1000 units across and
// a landscape screen is not blown up by its width.
constexpr Vec2 referenceScreen{1080, 1920};
constexpr float margin = 36;
constexpr float captionSize = 34;
constexpr float numberSize = 70;
constexpr engine::Color captionColour{0.7f, 0.75f, 0.9f, 1};
constexpr engine::Color scoreColour{1, 1, 1, 1};
constexpr engine::Color highScoreColour{1, 0.85f, 0.3f, 1};

void makeLayer(Object& o, int order) {
    o.add<ui::Layer>().sortOrder = order;
    auto& scaler = o.add<ui::Scaler>();
    scaler.mode = ui::ScaleMode::ScaleWithScreenSize;
    scaler.referenceResolution = referenceScreen;
    scaler.matchWidthOrHeight = 0.5f;
}

// A caption over a number in one corner of the top edge: x = 0 left, 1 right.
void makeCorner(Engine& engine, Object& hud, float x, const char* caption, const char* captionName,
                std::string_view numberName, engine::Color colour) {
    const ui::Text::Align align = x == 0 ? ui::Text::Align::Left : ui::Text::Align::Right;
    const float inset = x == 0 ? margin : -margin;
    Object& label = makeElement(engine, captionName, hud, {x, 1}, {x, 1}, {inset, -20}, {320, 44});
    addText(label, caption, captionSize, captionColour, align);
    // Wide enough for six digits.
    Object& number = makeElement(engine, std::string(numberName), hud, {x, 1}, {x, 1}, {inset, -64}, {320, 84});
    addText(number, "0", numberSize, colour, align);
}

}  // namespace

Object& makeHudTemplate(Engine& engine, Object& view) {
    Object& hud = engine.templates().make("HUD", &view);
    makeLayer(hud, hudLayerOrder);
    // A dark band behind the texts so they read over hedges and crawlers.
    Object& band = makeElement(engine, "HudBand", hud, {0.5f, 1}, {0.5f, 1}, {0, 0}, {8000, 164});
    band.add<ui::Image>().color = {0, 0, 0, 0.45f};
    makeCorner(engine, hud, 0, "SCORE", "ScoreCaption", names::PlayerScore, scoreColour);
    makeCorner(engine, hud, 1, "HIGH SCORE", "HighScoreCaption", names::PlayerHScore, highScoreColour);
    hud.add<score>();
    hud.add<LivesDisplayKeeper>().livesDisplay = &makeLivesDisplayTemplate(engine);
    return hud;
}

const Object& makeLivesDisplayTemplate(Engine& engine) {
    Object& lives = engine.templates().make("Lives");
    lives.setTag(std::string(tags::Lives));
    auto& e = lives.add<ui::Element>();
    e.anchor = {0.5f, 1};
    e.pivot = {0.5f, 1};
    e.anchoredPosition = {0, -34};
    e.size = {190, 100};
    lives.add<death>();
    const float iconSide = 84;
    makeElement(engine, std::string(names::Life1), lives, {0.5f, 0.5f}, {0.5f, 0.5f}, {-48, 0}, {iconSide, iconSide})
        .add<ui::Image>();
    makeElement(engine, std::string(names::Life2), lives, {0.5f, 0.5f}, {0.5f, 0.5f}, {48, 0}, {iconSide, iconSide})
        .add<ui::Image>();
    return lives;
}

const Object& makeLivesMessageTemplate(Engine& engine) {
    Object& message = engine.templates().make("LivesMessage");
    makeLayer(message, livesMessageLayerOrder);
    // Anchored at the bottom-left corner, so its position is its distance from there.
    Object& text = makeElement(engine, "LivesText", message, {0, 0}, {0.5f, 0.5f}, {0, 0}, {1000, 160});
    addText(text, "", 110, {1, 0.85f, 0.3f, 1}, ui::Text::Align::Center);
    text.add<flashyText>().delay = livesMessageHold;
    return message;
}

}  // namespace game
