#pragma once
// Templates of the front end's panels: the continue offer and the options, overlay layers
// laid out on a 1080 × 1920 reference screen like the HUD, and the title panel's options
// button that opens the options.
namespace engine {
class Engine;
class Object;
}  // namespace engine

namespace game {

// Drawn over the HUD (10, 20) and under the house banner (99) and interstitial (100), so the
// continue's own ad covers it.
inline constexpr int continueLayerOrder = 50;
inline constexpr int optionsLayerOrder = 60;

// The continue panel (tag "buttons"): score, high score, countdown, "Coin" (action "accept")
// and the decline button (action "decline").
const engine::Object& makeContinuePanelTemplate(engine::Engine& engine);
// The options panel: volume slider, auto-fire toggle (action "autofire"), "resume" and "back".
const engine::Object& makeOptionsPanelTemplate(engine::Engine& engine);
// Adds to the title's button panel a button (action "options") that opens the options panel.
void addOptionsButton(engine::Engine& engine, engine::Object& buttonPanel);

}  // namespace game
