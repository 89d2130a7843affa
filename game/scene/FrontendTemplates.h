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
// The pause panel covers everything, ads included; options opened from it go over it.
inline constexpr int pauseLayerOrder = 200;

// The continue panel (tag "buttons"): score, high score, countdown, "Coin" (action "accept")
// and the decline button (action "decline").
const engine::Object& makeContinuePanelTemplate(engine::Engine& engine);
// The options panel: volume slider, auto-fire toggle (action "autofire"), "resume" and "back".
const engine::Object& makeOptionsPanelTemplate(engine::Engine& engine);
// Builds the pause panel ("PausePanel(Clone)": "Resume", "PauseOptions", "QuitToTitle"),
// hidden, and makes the engine pause the game scene with it. The panel is made once, with the
// scene, so that pausing creates no object and a resumed run goes on exactly as one never
// paused. The title and the ship selection take no pause.
void addPausePanel(engine::Engine& engine);
// Adds to the title's button panel a button (action "options") that opens the options panel.
void addOptionsButton(engine::Engine& engine, engine::Object& buttonPanel);

}  // namespace game
