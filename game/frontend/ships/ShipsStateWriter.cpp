/*
 * Reports the ship front end by looking objects up by tag at the moment of writing, so it keeps no
 * state of its own. The ship-select view counts as open only when the tagged object also carries a
 * ColorButtonController; otherwise the view is given as "game".
 */
#include "game/frontend/ships/ShipsStateWriter.h"

#include "engine/Engine.h"
#include "game/frontend/ships/ColorButtonController.h"
#include "game/frontend/ships/NewSales.h"
#include "game/playfield/GamePrefs.h"

namespace game {
namespace {

void writeShips(engine::Engine& engine, nlohmann::json& state) {
    engine::Scene& scene = engine.scene();
    engine::Object* selector = scene.findWithTag(tags::ShipSelector);
    const ColorButtonController* ships = selector != nullptr ? selector->get<ColorButtonController>() : nullptr;
    nlohmann::json out = nlohmann::json::object();
    out["view"] = ships != nullptr ? "shipSelect" : "game";
    std::optional<int> stored = storedShip(engine.prefs());
    // The open selector's own choice wins over the stored one; with the selector closed and
    // nothing stored, the value is null.
    out["selected"] = ships != nullptr ? nlohmann::json(ships->selectedShip) : stored ? nlohmann::json(*stored) : nullptr;
    // These three keys are absent, not null, while the selector is closed, so a reader has to test
    // for them.
    if (ships != nullptr) {
        nlohmann::json unlocked = nlohmann::json::array();
        for (int b = 0; b < shipCount; ++b) unlocked.push_back(ships->unlocked(b));
        out["unlocked"] = std::move(unlocked);
        out["activeSale"] = ships->siblingUnlocked;
        out["hs"] = ships->highScore;
    }
    engine::Object* panel = scene.findWithTag(tags::Sales);
    const NewSales* promotion = panel != nullptr ? panel->get<NewSales>() : nullptr;
    out["panel"] = promotion != nullptr ? nlohmann::json{{"gameState", promotion->gameState}, {"GameName", promotion->gameName}}
                                        : nlohmann::json();
    state["ships"] = std::move(out);
}

}  // namespace

void addShipsStateWriter(engine::Engine& engine) { engine.addStateWriter(writeShips); }

}  // namespace game
