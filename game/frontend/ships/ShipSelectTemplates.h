#pragma once
// The ship-select front end as scene data: the ship-select view (tag "shipSelector"), the
// sibling-game promotion panel (tag "Sales") and the promotion screen, laid out in units of
// a 1080 × 1920 screen like the HUD. The sibling games' titles, icons, package ids and
// links come from the settings asset "SiblingGames".
namespace engine {
class Engine;
class Object;
}  // namespace engine

namespace game {

struct SiblingGames;

// Sort orders above the HUD (10) and the lives message (20), under the house ads (99, 100).
inline constexpr int shipSelectLayerOrder = 30;
inline constexpr int salesPanelLayerOrder = 40;
inline constexpr int promotionScreenLayerOrder = 50;

const engine::Object& makeSalesPanelTemplate(engine::Engine& engine, const SiblingGames& siblings);
const engine::Object& makePromotionScreenTemplate(engine::Engine& engine, const SiblingGames& siblings);
// The title panel's "[ SHIPS ]" button (action "shipSelect"), under its start and options
// buttons; the panel carries a TitleButtons.
void addShipsButton(engine::Engine& engine, engine::Object& buttonPanel);
// "ShipSelect": buttons "B0" … "B10", the preview "Ship", "HighScore", "Back" and "MoreGames".
const engine::Object& makeShipSelectTemplate(engine::Engine& engine, const SiblingGames& siblings);

}  // namespace game
