#include "game/scene/GameScene.h"

#include "engine/Engine.h"
#include "engine/SpriteRenderer.h"
#include "engine/ui/Dispatcher.h"
#include "game/combat/CombatState.h"
#include "game/playfield/SceneVocabulary.h"
#include "game/playfield/SocialTemp.h"
#include "game/scene/AdWiring.h"
#include "game/scene/PlayfieldTemplates.h"
#include "game/scene/Scenes.h"
#include "game/scene/StateWriters.h"

namespace game {
namespace {

// The playfield is 9:16; 21 units above and below the centre show it whole.
constexpr float viewHalfHeight = 21;

void makeMainCamera(engine::Scene& scene) {
    engine::Object& camera = scene.create(std::string(names::MainCamera));
    camera.setPosition({0, 0, -10});
    auto& cam = camera.add<engine::Camera>();
    cam.orthographicSize = viewHalfHeight;
    cam.backgroundColor = {0.04f, 0.04f, 0.09f, 1};
    camera.add<SocialTemp>();
    addAdGlue(camera);
}

}  // namespace

void buildGameScene(engine::Engine& engine, engine::Scene& scene, const GameConfig& /*config*/) {
    engine.setTargetFrameRate(144);
    makeMainCamera(scene);
    // The scene's UI input dispatcher, for the HUD's panels and the house-ad views.
    scene.create("EventSystem").add<ui::Dispatcher>();
    PlayfieldTemplates playfield = makePlayfieldTemplates(engine);
    const engine::Object& gameView = makeGameViewTemplate(engine, playfield);
    scene.spawn(gameView, {0, 0, 0}, 0);
    addPlayfieldStateWriters(engine);
    addCombatStateWriters(engine);
}

}  // namespace game
