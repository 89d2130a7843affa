#include "game/scene/PlayfieldTemplates.h"

#include <string>

#include "engine/audio/AudioSource.h"
#include "engine/input/Button.h"
#include "engine/Engine.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/time/StepInterpolation.h"
#include "engine/scene/TriggerBox2D.h"
#include "engine/ui/Focusable.h"
#include "game/frontend/GameOverCaption.h"
#include "game/frontend/ships/ShipSelectTemplates.h"
#include "game/frontend/ships/TitleButtons.h"
#include "game/playfield/CrawlerSegment.h"
#include "game/playfield/RemoveHedge.h"
#include "game/playfield/SceneVocabulary.h"
#include "game/playfield/CrawlerWave.h"
#include "game/playfield/GameController.h"
#include "game/playfield/HedgeRow.h"
#include "game/scene/FrontendTemplates.h"
#include "game/scene/HedgeSeeder.h"
#include "game/scene/HudTemplates.h"
#include "game/scene/Placeholders.h"

namespace game {
namespace {

using engine::Engine;
using engine::Object;

// Waves enter on this row, just above the top of the view.
constexpr float entryRow = 21.5f;
// Hedge rows: every row from the top row down to the edge of the ship's zone.
constexpr float topHedgeRow = 18.5f;
constexpr float lowestHedgeRow = -6.5f;
constexpr float fieldWidth = 2 * 11.86f;

// Draw order: hedges under the crawler, the crawler under the title and texts.
constexpr int hedgeOrder = 1;
constexpr int segmentOrder = 2;
constexpr int titleOrder = 5;

const engine::Sprite* sprite(Engine& engine, const std::string& name) { return engine.sprites().get(name); }

void setSchemeSprites(Engine& engine, CrawlerSegment& segment) {
    segment.head0 = sprite(engine, "head-0");
    segment.head1 = sprite(engine, "head-1");
    segment.head2 = sprite(engine, "head-2");
    segment.head3 = sprite(engine, "head-3");
    segment.body0 = sprite(engine, "body-0");
    segment.body1 = sprite(engine, "body-1");
    segment.body2 = sprite(engine, "body-2");
    segment.body3 = sprite(engine, "body-3");
}

Object& makeSegment(Engine& engine, const char* name, Object* parent, float speed, int delay, const Object& hedge) {
    Object& segment = engine.templates().make(name, parent);
    segment.add<engine::SpriteRenderer>(sprite(engine, "body-0"), segmentOrder);
    segment.add<engine::AudioSource>("crawl", 0.5f);
    segment.add<engine::StepInterpolation>();  // moves in fixed steps
    auto& crawler = segment.add<CrawlerSegment>();
    setSchemeSprites(engine, crawler);
    crawler.speed = speed;
    crawler.delay = delay;
    crawler.wall = &hedge;
    addSegmentCollisions(segment);
    return segment;
}

// A world text under the title graphic, `below` units beneath its centre.
void addTitleLine(Engine& engine, Object& title, const char* name, float below, float size, engine::Color colour) {
    Object& line = engine.templates().make(name, &title);
    line.transform().setLocalPosition({0, -below, 0});
    auto& text = line.add<engine::TextRenderer>();
    text.size = size;
    text.color = colour;
    text.sortingOrder = titleOrder;
}

void pressStart(Object& button) {
    if (TitleButtons* panel = TitleButtons::of(button)) panel->startGame();
}

}  // namespace

const Object& makeHedgeTemplate(Engine& engine) {
    Object& hedge = engine.templates().make("Hedge");
    hedge.setTag(std::string(tags::Wall));
    hedge.add<engine::SpriteRenderer>(sprite(engine, "hedge-0"), hedgeOrder);
    auto& look = hedge.add<RemoveHedge>();
    look.head0 = sprite(engine, "hedge-0");
    look.head1 = sprite(engine, "hedge-1");
    look.head2 = sprite(engine, "hedge-2");
    look.head3 = sprite(engine, "hedge-3");
    return hedge;
}

const Object& makeWaveTemplate(Engine& engine, const char* name, int segments, float speed, int delay,
                               const Object& hedge) {
    Object& wave = engine.templates().make(name);
    wave.setTag(std::string(tags::Machine));
    wave.add<CrawlerWave>();
    // Side by side, ending at the right edge: the rightmost is the head.
    for (int i = 0; i < segments; ++i) {
        Object& segment = makeSegment(engine, "Segment", &wave, speed, delay, hedge);
        segment.transform().setLocalPosition({static_cast<float>(11 - segments + 1 + i), entryRow, 0});
    }
    return wave;
}

const Object& makeNewEnemyTemplate(Engine& engine, const Object& hedge) {
    // A lone head, twice as fast as the odd waves. The extra heads are what grows with the
    // waves (one from wave 2 to four from wave 8), so their speed is what ends the game of a
    // player who has mastered the early waves (bench/balance: a bottom-row hunter then
    // lasts minutes, not for ever).
    return makeSegment(engine, "NewEnemy", nullptr, 16.667f, 6, hedge);
}

const Object& makeRoboNukeTemplate(Engine& engine, const Object& hedge) {
    Object& nuke = engine.templates().make("RoboNuke");
    nuke.setTag(std::string(tags::Machine));
    nuke.transform().setLocalPosition({0, entryRow, 0});
    nuke.add<CrawlerWave>();
    // Four heads stacked two rows apart, the highest first (trimmed first on early waves);
    // they zig-zag straight down their column, wearing its hedges away.
    for (int i = 3; i >= 0; --i) {
        Object& head = makeSegment(engine, "NukeHead", &nuke, 6.25f, 8, hedge);
        head.transform().setLocalPosition({0, 2.0f * static_cast<float>(i), 0});
        head.get<CrawlerSegment>()->centDrop = true;
        head.get<engine::SpriteRenderer>()->color = {1, 0.75f, 0.45f, 1};
    }
    return nuke;
}

const Object& makeGiverTemplate(Engine& engine) {
    Object& giver = engine.templates().make(std::string(names::Giver));
    giver.setTag(std::string(tags::AddWall));
    giver.add<engine::SpriteRenderer>(sprite(engine, "giver"), hedgeOrder);
    giver.add<engine::TriggerBox2D>(engine::Vec2{0.2f, 0.1f});
    giver.add<HedgeSeeder>();
    giver.add<engine::StepInterpolation>();
    return giver;
}

const Object& makeTitleTemplate(Engine& engine) {
    Object& title = engine.templates().make(std::string(names::Title));
    title.add<engine::SpriteRenderer>(sprite(engine, "title"), titleOrder);
    // Between the title graphic and the start button, empty until a game has ended.
    auto& caption = title.add<GameOverCaption>();
    addTitleLine(engine, title, caption.headlineName.c_str(), 5.5f, 2.6f, {1, 0.85f, 0.3f, 1});
    addTitleLine(engine, title, caption.scoreName.c_str(), 8.5f, 1.5f, {1, 1, 1, 1});
    return title;
}

const Object& makeButtonPanelTemplate(Engine& engine) {
    Object& panel = engine.templates().make("Buttons");
    panel.setTag(std::string(tags::Buttons));
    panel.add<TitleButtons>();
    addShipsButton(engine, panel);
    engine::addTextButton(engine.templates().make("StartButton", &panel), "[ START ]", 1.6f, "startGame", {10, 3},
                          pressStart)
        .object()
        .get<ui::Focusable>()
        ->role = ui::Focusable::Role::Default;
    addOptionsButton(engine, panel);
    return panel;
}

PlayfieldTemplates makePlayfieldTemplates(Engine& engine) {
    PlayfieldTemplates t;
    t.hedge = &makeHedgeTemplate(engine);
    t.theMachine = &makeWaveTemplate(engine, "TheMachine", 12, 8.333f, 6, *t.hedge);
    t.theFasterMachine = &makeWaveTemplate(engine, "TheFasterMachine", 10, 10.0f, 5, *t.hedge);
    t.extraHead = &makeNewEnemyTemplate(engine, *t.hedge);
    t.roboNuke = &makeRoboNukeTemplate(engine, *t.hedge);
    t.giver = &makeGiverTemplate(engine);
    t.title = &makeTitleTemplate(engine);
    t.buttonPanel = &makeButtonPanelTemplate(engine);
    return t;
}

const Object& makeGameViewTemplate(Engine& engine, const PlayfieldTemplates& playfield) {
    Object& view = engine.templates().make("TheGame");
    view.setTag(std::string(tags::DasGame));

    Object& master = engine.templates().make(std::string(names::MasterMind), &view);
    master.add<engine::AudioSource>("score", 0.5f);
    auto& controller = master.add<GameController>();
    controller.oddWave = playfield.theMachine;
    controller.evenWave = playfield.theFasterMachine;
    controller.extraHead = playfield.extraHead;
    controller.roboNuke = playfield.roboNuke;
    controller.giver = playfield.giver;
    controller.title = playfield.title;
    controller.titleButtons = playfield.buttonPanel;
    controller.ship = &makeShipTemplate(engine);
    controller.disruptor = &makeDisruptorTemplate(engine);
    controller.livesMessage = &makeLivesMessageTemplate(engine);
    makeHudTemplate(engine, view);
    controller.continuePanel = &makeContinuePanelTemplate(engine);
    // At 10 the disruptor always waits for its phase; waves only lower it from there.
    controller.xFactor = 10;

    for (float y = topHedgeRow; y >= lowestHedgeRow; y -= 1.0f) {
        Object& row = engine.templates().make("HedgeRow", &view);
        row.transform().setLocalPosition({0, y, 0});
        row.add<HedgeRow>().wall = playfield.hedge;
        row.add<engine::TriggerBox2D>(engine::Vec2{fieldWidth, 0.1f});
    }
    return view;
}

}  // namespace game
