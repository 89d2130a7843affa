#pragma once
// Templates of the playfield, each declared once, in the current scene's template store.
// Speeds: a body segment starts `delay` fixed steps (0.02 s) after its front and then
// trails it by that many steps, so segments 1 unit wide touch when speed × 0.02 × delay = 1.
namespace engine {
class Engine;
class Object;
}  // namespace engine

namespace game {

struct PlayfieldTemplates {
    const engine::Object* hedge = nullptr;
    const engine::Object* theMachine = nullptr;        // `enemy`: odd waves
    const engine::Object* theFasterMachine = nullptr;  // `slow`: even waves and the demo crawler
    const engine::Object* extraHead = nullptr;
    const engine::Object* roboNuke = nullptr;
    const engine::Object* giver = nullptr;
    const engine::Object* title = nullptr;
    const engine::Object* buttonPanel = nullptr;
};

const engine::Object& makeHedgeTemplate(engine::Engine& engine);
const engine::Object& makeWaveTemplate(engine::Engine& engine, const char* name, int segments, float speed,
                                       int delay, const engine::Object& hedge);
const engine::Object& makeNewEnemyTemplate(engine::Engine& engine, const engine::Object& hedge);
const engine::Object& makeRoboNukeTemplate(engine::Engine& engine, const engine::Object& hedge);
const engine::Object& makeGiverTemplate(engine::Engine& engine);
const engine::Object& makeTitleTemplate(engine::Engine& engine);
const engine::Object& makeButtonPanelTemplate(engine::Engine& engine);

PlayfieldTemplates makePlayfieldTemplates(engine::Engine& engine);

// The game view: root tagged "dasGame" holding "MasterMind" and the hedge rows.
const engine::Object& makeGameViewTemplate(engine::Engine& engine, const PlayfieldTemplates& playfield);

}  // namespace game
