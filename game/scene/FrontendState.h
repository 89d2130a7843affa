#pragma once
// Observable state of the front end for headless dumps. Game scene: "frontend" with
// "continue" (the panel's `continuing`, GameTime, countdown text and whether "Coin" takes
// taps; null while no panel is up), "options" (stored and slider volume, auto-fire; null
// while closed), "readyToPlay" (the ad glue's; null without a glue) and the camera's
// half-height. Splash scene: "splash" with Intro's timer and seconds.
namespace engine {
class Engine;
}

namespace game {

void addFrontendStateWriters(engine::Engine& engine);
void addSplashStateWriters(engine::Engine& engine);

}  // namespace game
