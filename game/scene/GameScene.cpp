#include "game/scene/GameScene.h"

#include "engine/Engine.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Dispatcher.h"
#include "game/combat/CombatState.h"
#include "game/frontend/Report.h"
#include "game/frontend/ScreenScale.h"
#include "game/frontend/OfflineSocialHooks.h"
#include "game/frontend/UiLook.h"
#include "game/frontend/ships/ViewSwitcher.h"
#include "game/frontend/ships/ShipSelectTemplates.h"
#include "game/frontend/ships/ShipsStateWriter.h"
#include "game/frontend/ships/SiblingGames.h"
#include "game/playfield/SceneVocabulary.h"
#include "game/scene/AdWiring.h"
#include "game/scene/FrontendState.h"
#include "game/scene/FrontendTemplates.h"
#include "game/scene/PlayfieldTemplates.h"
#include "game/scene/Scenes.h"
#include "game/scene/StateWriters.h"

namespace game {
namespace {

// The playfield is 9:16; 21 units above and below the centre show it whole (ScreenScale
// enlarges this on narrower screens).
constexpr float viewHalfHeight = 21;

void makeMainCamera(engine::Scene& scene, const GameConfig& config) {
    engine::Object& camera = scene.create(std::string(names::MainCamera));
    camera.setPosition({0, 0, -10});
    auto& cam = camera.add<engine::Camera>();
    cam.orthographicSize = viewHalfHeight;
    cam.backgroundColor = look::backdrop;
    camera.add<ScreenScale>();
    camera.add<OfflineSocialHooks>();
    auto& reports = camera.add<ReportServices>();
    reports.analytics = config.analytics;
    reports.clock = config.localClock;
    if (config.ads) addAdGlue(camera, config.adServer, config.adSdk);
}

}  // namespace

void buildGameScene(engine::Engine& engine, engine::Scene& scene, const GameConfig& config) {
    engine.setTargetFrameRate(144);
    makeMainCamera(scene, config);
    // The scene's UI input dispatcher, for the HUD's panels and the house-ad views.
    scene.create("EventSystem").add<ui::Dispatcher>();
    PlayfieldTemplates playfield = makePlayfieldTemplates(engine);
    // The view switcher on "Main Camera" builds the game view now, not at the first frame.
    engine::Object& camera = *scene.find(names::MainCamera);
    auto& views = camera.add<ViewSwitcher>();
    views.gameView = &makeGameViewTemplate(engine, playfield);
    views.shipSelectView = &makeShipSelectTemplate(engine, SiblingGames::load());
    scene.start(camera);
    addShipsStateWriter(engine);
    addPlayfieldStateWriters(engine);
    addCombatStateWriters(engine);
    addFrontendStateWriters(engine);
    addPausePanel(engine);
}

}  // namespace game
