#pragma once
// The score and lives display as scene data: the HUD layer of the game view, the lives
// display template it brings back for each game, and the lives message template. Laid out
// in units of a 1080 × 1920 screen, scaled to the real one, so the HUD reads the same on
// every phone: in the strip below the field, score bottom left with the spare lives beside
// its caption, high score bottom right.
namespace engine {
class Engine;
class Object;
}  // namespace engine

namespace game {

// Sort orders of the game's own UI layers (the house banner uses 99, its interstitial 100).
inline constexpr int hudLayerOrder = 10;
inline constexpr int livesMessageLayerOrder = 20;
// How long the lives message rests in the middle of the screen, seconds.
inline constexpr float livesMessageHold = 1.0f;

// "HUD" under `view`: texts "PlayerScore" and "PlayerHScore" with their captions, the
// `score` component, and a keeper that places the lives display (tag "lives").
engine::Object& makeHudTemplate(engine::Engine& engine, engine::Object& view);
// "Lives" (tag "lives", component `death`) with the ship icons "Life1" and "Life2".
const engine::Object& makeLivesDisplayTemplate(engine::Engine& engine);
// "LivesMessage": its own layer holding the text "LivesText" with `FlashingText`.
const engine::Object& makeLivesMessageTemplate(engine::Engine& engine);

}  // namespace game
