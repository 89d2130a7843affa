/*
 * Builds the opening scene in one pass: a camera, world sprites for the title and a still crawler,
 * a UI layer with three lines of text, and an Intro object that knows which scene comes next.
 * Sprites are placed in world units around the camera's centre, while the texts are placed from
 * the middle of their own layer.
 */
#include "game/scene/SplashScene.h"

#include <string>

#include "engine/Engine.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Element.h"
#include "engine/ui/Layer.h"
#include "engine/ui/Text.h"
#include "game/frontend/Intro.h"
#include "game/frontend/ScreenScale.h"
#include "game/frontend/UiLook.h"
#include "game/playfield/SceneVocabulary.h"
#include "game/scene/FrontendState.h"
#include "game/scene/Scenes.h"

namespace game {
namespace {

using engine::Object;
using engine::Vec2;

// The game scene's camera, so the title stands where the title screen shows it.
constexpr float viewHalfHeight = 21;
constexpr int crawlerLength = 9;

void makeCamera(engine::Scene& scene) {
    Object& camera = scene.create(std::string(names::MainCamera));
    camera.setPosition({0, 0, -10});
    auto& cam = camera.add<engine::Camera>();
    cam.orthographicSize = viewHalfHeight;
    cam.backgroundColor = look::backdrop;
    camera.add<ScreenScale>();
}

void makeSprite(engine::Engine& engine, engine::Scene& scene, const std::string& sprite, engine::Vec3 at) {
    Object& o = scene.create("Splash " + sprite);
    o.setPosition(at);
    o.add<engine::SpriteRenderer>(engine.sprites().get(sprite), 2);
}

// Anchors the line to the middle of the layer, so y is an offset from there. The box is 1.4 times
// the font size high (56 gives 78.4), which leaves room around the glyphs.
void makeLine(engine::Scene& scene, Object& layer, const std::string& name, const std::string& text, float y,
              float size, engine::Color colour) {
    Object& o = scene.create(name, &layer);
    auto& e = o.add<ui::Element>();
    e.anchor = {0.5f, 0.5f};
    e.anchoredPosition = {0, y};
    e.size = {1000, size * 1.4f};
    auto& t = o.add<ui::Text>();
    t.text = text;
    t.fontSize = size;
    t.color = colour;
}

}  // namespace

void buildSplashScene(engine::Engine& engine, engine::Scene& scene) {
    engine.setTargetFrameRate(60);
    makeCamera(scene);
    makeSprite(engine, scene, "title", {0, 6, 0});
    // A crawler heading right under the title: the head first, then its body.
    for (int i = 0; i < crawlerLength; ++i) {
        // Nine pieces one unit apart run from the head at 4 to the last body at -4, so the row is
        // centred under the title.
        const float x = 4.0f - static_cast<float>(i);
        makeSprite(engine, scene, i == 0 ? "head-0" : "body-0", {x, -2, 0});
    }

    Object& layer = scene.create("SplashText");
    layer.add<ui::Layer>();
    look::scaleToReferenceScreen(layer);
    makeLine(scene, layer, "SplashMaker", "ORBEL GAMES", 700, 56, look::caption);
    makeLine(scene, layer, "SplashHint", "Drag anywhere to steer", -560, 44, look::hint);
    makeLine(scene, layer, "SplashHint2", "Break the crawler apart", -630, 44, look::hint);

    // The index must match the order in which registerScenes() adds the scenes.
    scene.create("Intro").add<Intro>().nextScene = gameSceneIndex;
    addSplashStateWriters(engine);
}

}  // namespace game
