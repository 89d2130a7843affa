#include "game/scene/HudTemplates.h"

#include <string>

#include "engine/Engine.h"
#include "engine/ui/Element.h"
#include "engine/ui/Image.h"
#include "engine/ui/Layer.h"
#include "engine/ui/TemplateParts.h"
#include "engine/ui/Text.h"
#include "game/hud/LivesDisplayKeeper.h"
#include "game/hud/SpareLifeIcons.h"
#include "game/hud/FlashingText.h"
#include "game/hud/ScoreDisplay.h"
#include "game/frontend/UiLook.h"
#include "game/playfield/SceneVocabulary.h"

namespace game {
namespace {

using engine::Engine;
using engine::Object;
using engine::Vec2;
using ui::addText;
using ui::makeElement;

// Every HUD length is in units of the reference screen (UiLook.h).
// The HUD keeps to the strip along the bottom edge that the field leaves free: the camera
// shows the whole 9:16 field, whose lowest thing is the ship at the bottom of its zone, so
// on a 9:16 screen the strip is about 130 units high (more on narrower phones, where the
// view grows in height). Nothing is drawn over the crawler's rows or the hedges, and no
// band dims them.
constexpr float margin = 36;
constexpr float bottomInset = 8;
constexpr float numberHeight = 64;
constexpr float numberSize = 56;
constexpr float captionHeight = 34;
constexpr float captionSize = 28;
constexpr float iconSide = 40;

void makeLayer(Object& o, int order) {
    o.add<ui::Layer>().sortOrder = order;
    look::scaleToReferenceScreen(o);
}

// A caption over a number in one bottom corner: x = 0 left, 1 right.
void makeCorner(Engine& engine, Object& hud, float x, const char* caption, const char* captionName,
                std::string_view numberName, engine::Color colour) {
    const ui::Text::Align align = x == 0 ? ui::Text::Align::Left : ui::Text::Align::Right;
    const float inset = x == 0 ? margin : -margin;
    // Wide enough for seven digits.
    Object& number = makeElement(engine, std::string(numberName), hud, {x, 0}, {x, 0}, {inset, bottomInset},
                                 {300, numberHeight});
    addText(number, "0", numberSize, colour, align);
    Object& label = makeElement(engine, captionName, hud, {x, 0}, {x, 0}, {inset, bottomInset + numberHeight},
                                {300, captionHeight});
    addText(label, caption, captionSize, look::caption, align);
}

}  // namespace

Object& makeHudTemplate(Engine& engine, Object& view) {
    Object& hud = engine.templates().make("HUD", &view);
    makeLayer(hud, hudLayerOrder);
    makeCorner(engine, hud, 0, "SCORE", "ScoreCaption", names::PlayerScore, look::text);
    makeCorner(engine, hud, 1, "HIGH SCORE", "HighScoreCaption", names::PlayerHScore, look::gold);
    hud.add<ScoreDisplay>();
    hud.add<LivesDisplayKeeper>().livesDisplay = &makeLivesDisplayTemplate(engine);
    return hud;
}

const Object& makeLivesDisplayTemplate(Engine& engine) {
    Object& lives = engine.templates().make("Lives");
    lives.setTag(std::string(tags::Lives));
    // On the caption line of the bottom-left corner, after "SCORE".
    auto& e = lives.add<ui::Element>();
    e.anchor = {0, 0};
    e.pivot = {0, 0};
    e.anchoredPosition = {margin + 110, bottomInset + numberHeight - 3};
    e.size = {2 * iconSide + 8, iconSide};
    lives.add<SpareLifeIcons>();
    const Vec2 left{0, 0.5f};
    makeElement(engine, std::string(names::Life1), lives, left, left, {0, 0}, {iconSide, iconSide}).add<ui::Image>();
    makeElement(engine, std::string(names::Life2), lives, left, left, {iconSide + 8, 0}, {iconSide, iconSide})
        .add<ui::Image>();
    return lives;
}

const Object& makeLivesMessageTemplate(Engine& engine) {
    Object& message = engine.templates().make("LivesMessage");
    makeLayer(message, livesMessageLayerOrder);
    // Anchored at the bottom-left corner, so its position is its distance from there.
    Object& text = makeElement(engine, "LivesText", message, {0, 0}, {0.5f, 0.5f}, {0, 0}, {1000, 160});
    addText(text, "", 110, look::gold, ui::Text::Align::Center);
    text.add<FlashingText>().delay = livesMessageHold;
    return message;
}

}  // namespace game
