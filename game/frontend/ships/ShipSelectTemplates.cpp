#include "game/frontend/ships/ShipSelectTemplates.h"

#include <algorithm>
#include <functional>
#include <string>

#include "engine/input/Button.h"
#include "engine/Engine.h"
#include "engine/ui/Button.h"
#include "engine/ui/Element.h"
#include "engine/ui/HitTesting.h"
#include "engine/ui/Image.h"
#include "engine/ui/Focusable.h"
#include "engine/ui/Layer.h"
#include "engine/ui/Scaler.h"
#include "engine/ui/TemplateParts.h"
#include "engine/ui/Text.h"
#include "engine/ui/Texture.h"
#include "engine/ui/UiSystem.h"
#include "game/frontend/PanelParts.h"
#include "game/frontend/UiLook.h"
#include "game/frontend/ships/AnalyticsSalesReporter.h"
#include "game/frontend/ships/ColorButtonController.h"
#include "game/frontend/ships/NewSales.h"
#include "game/frontend/ships/ScreenFit.h"
#include "game/frontend/ships/SiblingGames.h"
#include "game/frontend/ships/TitleButtons.h"
#include "game/frontend/ships/PromotionScreen.h"
#include "game/playfield/SceneVocabulary.h"

namespace game {
namespace {

using engine::Color;
using engine::Engine;
using engine::Object;
using engine::Vec2;
using ui::addText;

// Larger than any screen in reference units, so a backdrop covers every shape of phone.
constexpr Vec2 wholeScreen{8000, 8000};

// The ship grid: four columns of 220-unit buttons 240 apart (960 across, inside 1080),
// rows from 800 below the top edge; the last row of three is centred.
constexpr float shipButtonSide = 220;
constexpr float shipArtSide = 168;  // 14 units per pixel of the 12-pixel ship art
// Height of the BACK and MORE GAMES buttons' centres above the bottom edge. The title's
// banner stays up on this view; their lower edges clear a banner 50 of 360 points across
// tall (150 units on the 1080-wide reference) with room to spare.
constexpr float bottomButtonsY = 300;
constexpr float gridStep = 240;
constexpr float gridTop = -800;
constexpr int gridColumns = 4;

// The whole reference screen stays in view on any shape of screen (ScreenFit.h).
void makeLayer(Object& o, int order) {
    o.add<ui::Layer>().sortOrder = order;
    o.add<ui::HitTesting>();
    o.add<ui::Scaler>();
    o.add<ScreenFit>().referenceResolution = look::referenceScreen;
}

// Every element of these views is placed by its centre.
Object& makeElement(Engine& engine, const std::string& name, Object& parent, Vec2 anchor, Vec2 position, Vec2 size) {
    return ui::makeElement(engine, name, parent, anchor, {0.5f, 0.5f}, position, size);
}

Object& makeBackdrop(Engine& engine, Object& layer, const char* name, Color colour) {
    Object& o = makeElement(engine, name, layer, {0.5f, 0.5f}, {0, 0}, wholeScreen);
    o.add<ui::Image>().color = colour;
    return o;
}

// A labelled button whose object name is its action name for scripted runs.
ui::Button& makeButton(Engine& engine, const std::string& name, Object& parent, Vec2 anchor, Vec2 position, Vec2 size,
                       const std::string& label, std::function<void(Object&)> onClick) {
    Object& o = makeElement(engine, name, parent, anchor, position, size);
    o.add<ui::Image>();
    auto& button = o.add<ui::Button>();
    // Every panel's way out (BACK, CLOSE) is what Escape and pad B press.
    const bool back = label == "BACK" || label == "CLOSE";
    o.add<ui::Focusable>(back ? ui::Focusable::Role::Back : ui::Focusable::Role::Plain);
    button.normalColor = look::action;
    button.addListener(std::move(onClick));
    Object& text = makeElement(engine, "Label", o, {0.5f, 0.5f}, {0, 0}, size);
    addText(text, label, 52, look::text);
    return button;
}

std::shared_ptr<ui::Texture> shipTexture(Engine& engine, int ship) {
    const engine::Sprite* sprite = engine.sprites().get("ship-" + std::to_string(ship));
    return sprite != nullptr ? std::make_shared<ui::Texture>(sprite->name, sprite->image) : nullptr;
}

Vec2 gridSpot(int ship) {
    const int row = ship / gridColumns;
    const int column = ship % gridColumns;
    const int inRow = std::min(gridColumns, shipCount - row * gridColumns);
    const float left = -gridStep * static_cast<float>(inRow - 1) / 2;
    return {left + gridStep * static_cast<float>(column), gridTop - gridStep * static_cast<float>(row)};
}

void makeShipButton(Engine& engine, Object& layer, int ship, const std::shared_ptr<ui::Texture>& art) {
    Object& o = makeElement(engine, "B" + std::to_string(ship), layer, {0.5f, 1}, gridSpot(ship),
                            {shipButtonSide, shipButtonSide});
    o.add<ui::Image>();
    auto& button = o.add<ui::Button>();
    o.add<ui::Focusable>();
    button.normalColor = look::shipButton;
    button.addListener([ship](Object& self) {
        if (auto* ships = componentAbove<ColorButtonController>(self)) ships->pressShip(ship);
    });
    if (art != nullptr) {
        makeElement(engine, "Art", o, {0.5f, 0.5f}, {0, 0}, {shipArtSide, shipArtSide}).add<ui::Image>().texture = art;
    }
}

}  // namespace

void addShipsButton(Engine& engine, Object& buttonPanel) {
    Object& o = engine.templates().make("ShipsButton", &buttonPanel);
    // Panel-local world units: the start button stands at 0, the options button at -3.5.
    o.transform().setLocalPosition({0, -5.8f, 0});
    engine::addTextButton(o, "[ SHIPS ]", 1.2f, "shipSelect", {10, 2.4f}, [](Object& self) {
        if (TitleButtons* panel = TitleButtons::of(self)) panel->showShipSelect();
    });
}

const Object& makeSalesPanelTemplate(Engine& engine, const SiblingGames& siblings) {
    Object& panel = engine.templates().make("SalesPanel");
    panel.setTag(std::string(tags::Sales));
    makeLayer(panel, salesPanelLayerOrder);
    auto& promotion = panel.add<NewSales>();
    // The engine outlives every panel spawned from this template.
    promotion.makeReporter = [&engine] { return AnalyticsSalesReporter::forScene(engine); };
    for (std::size_t i = 0; i < siblings.games.size(); ++i) {
        if (!siblings.games[i]) continue;
        promotion.titles[i] = siblings.games[i]->title;
        promotion.webLink[i] = siblings.games[i]->store;
        promotion.youtubeLink[i] = siblings.games[i]->trailer;
        promotion.gameIcon[i] = engine.ui().resources().texture(siblings.games[i]->icon);
    }
    // The dimmed backdrop takes every tap the panel's own buttons do not: the panel is modal.
    makeBackdrop(engine, panel, "PanelBackdrop", look::shade).add<ui::Button>();
    Object& box = makeElement(engine, "PanelBox", panel, {0.5f, 0.5f}, {0, 0}, {1020, 1040});
    box.add<ui::Image>().color = look::promotionPanel;
    addText(makeElement(engine, "GameTitle", box, {0.5f, 1}, {0, -100}, {960, 110}), "", 76, look::gold);
    makeElement(engine, "Icon", box, {0.5f, 1}, {0, -360}, {320, 320}).add<ui::Image>();
    addText(makeElement(engine, "Pitch", box, {0.5f, 1}, {0, -590}, {1000, 64}), "", 33, look::text);
    makeButton(engine, "Store", box, {0.5f, 0}, {-240, 300}, {440, 130}, "STORE",
               [](Object& self) { if (auto* p = componentAbove<NewSales>(self)) p->openStore(); });
    makeButton(engine, "Trailer", box, {0.5f, 0}, {240, 300}, {440, 130}, "TRAILER",
               [](Object& self) { if (auto* p = componentAbove<NewSales>(self)) p->openTrailer(); });
    makeButton(engine, "ClosePanel", box, {0.5f, 0}, {0, 120}, {440, 120}, "CLOSE",
               [](Object& self) { if (auto* p = componentAbove<NewSales>(self)) p->closePanel(); });
    return panel;
}

const Object& makePromotionScreenTemplate(Engine& engine, const SiblingGames& siblings) {
    Object& screen = engine.templates().make("PromotionScreen");
    makeLayer(screen, promotionScreenLayerOrder);
    auto& promotion = screen.add<PromotionScreen>();
    promotion.editionLink = siblings.editionLink;
    promotion.siblingLink = siblings.siblingLink;
    makeBackdrop(engine, screen, "PromotionBackdrop", look::backdrop).add<ui::Button>();
    addText(makeElement(engine, "PromotionHeading", screen, {0.5f, 1}, {0, -200}, {1000, 120}), "MORE GAMES", 90,
            look::gold);
    makeButton(engine, "Edition", screen, {0.5f, 0.5f}, {0, 160}, {760, 150}, "ANOTHER EDITION",
               [](Object& self) { if (auto* s = componentAbove<PromotionScreen>(self)) s->openEdition(); });
    makeButton(engine, "Sibling", screen, {0.5f, 0.5f}, {0, -40}, {760, 150}, "A SIBLING GAME",
               [](Object& self) { if (auto* s = componentAbove<PromotionScreen>(self)) s->openSibling(); });
    makeButton(engine, "GoBack", screen, {0.5f, 0}, {0, 170}, {480, 130}, "BACK",
               [](Object& self) { if (auto* s = componentAbove<PromotionScreen>(self)) s->goBack(); });
    return screen;
}

const Object& makeShipSelectTemplate(Engine& engine, const SiblingGames& siblings) {
    const Object& panel = makeSalesPanelTemplate(engine, siblings);
    const Object& promotionScreen = makePromotionScreenTemplate(engine, siblings);

    Object& view = engine.templates().make("ShipSelect");
    view.setTag(std::string(tags::ShipSelector));
    auto& ships = view.add<ColorButtonController>();
    ships.promotionPanel = &panel;
    for (int b = ColorButtonController::firstSiblingShip; b < shipCount; ++b) {
        const auto& game = siblings.games[static_cast<std::size_t>(ColorButtonController::siblingOf(b))];
        if (game) ships.siblingPackageIds[static_cast<std::size_t>(shipCount - b)] = game->packageId;
    }
    Object& canvas = engine.templates().make("ShipSelectCanvas", &view);
    makeLayer(canvas, shipSelectLayerOrder);
    makeBackdrop(engine, canvas, "SelectBackdrop", look::backdrop);
    addText(makeElement(engine, "SelectHeading", canvas, {0.5f, 1}, {0, -110}, {1000, 110}), "SELECT SHIP", 88,
            look::text);
    addText(makeElement(engine, std::string("HighScore"), canvas, {0.5f, 1}, {0, -210}, {1000, 70}), "High Score: 0", 54,
            look::gold);
    makeElement(engine, "PreviewFrame", canvas, {0.5f, 1}, {0, -470}, {360, 360}).add<ui::Image>().color =
        look::shipButton;
    // 300 units: 25 per pixel of the ship art.
    makeElement(engine, "Ship", canvas, {0.5f, 1}, {0, -470}, {300, 300}).add<ui::Image>();
    for (int b = 0; b < shipCount; ++b) {
        ships.shipArt[static_cast<std::size_t>(b)] = shipTexture(engine, b);
        makeShipButton(engine, canvas, b, ships.shipArt[static_cast<std::size_t>(b)]);
    }
    makeButton(engine, "Back", canvas, {0.5f, 0}, {-260, bottomButtonsY}, {480, 130}, "BACK",
               [](Object& self) { if (auto* s = componentAbove<ColorButtonController>(self)) s->backToGame(); });
    makeButton(engine, "MoreGames", canvas, {0.5f, 0}, {260, bottomButtonsY}, {480, 130}, "MORE GAMES", [screen = &promotionScreen](Object& self) {
        auto* s = componentAbove<ColorButtonController>(self);
        // Once, and under the view, so it goes with it.
        if (s != nullptr && self.scene()->find("PromotionScreen(Clone)") == nullptr) {
            self.scene()->spawn(*screen, s->object().position(), 0, &s->object());
        }
    });
    return view;
}

}  // namespace game
