/*
 * Builds a self-running scene from small components and reports its progress in the engine's
 * observable state. A bouncing sprite plays a sound at each turn, and a routine keeps spawning
 * drops from a template that fall, change tint and remove themselves. A world button and a
 * separate UI layer respond to taps. The state writer added at the end exposes the spawn count,
 * the live drops and the sounds played, so a run can be checked from its dump.
 */
#include "apps/skitterax/DemoScene.h"

#include <cmath>

#include "engine/audio/AudioSource.h"
#include "engine/input/Button.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Button.h"
#include "engine/ui/ClipMask.h"
#include "engine/ui/Dispatcher.h"
#include "engine/ui/Element.h"
#include "engine/ui/HitTesting.h"
#include "engine/ui/Image.h"
#include "engine/ui/Layer.h"
#include "engine/ui/Scaler.h"
#include "engine/ui/Text.h"

namespace app {
namespace {

using namespace engine;

// Bounces between the sides in the fixed step; mirrored while it moves left.
class Mover : public ComponentOf<Mover> {
public:
    // The sign is the direction: negative moves left and also mirrors the sprite.
    float speed = 6;  // units per second
    void fixedUpdate() override {
        Vec3 p = object().position();
        p.x += speed * time().deltaTime();
        // Testing the direction as well as the position makes each side turn the mover once. At x
        // = 9.1 a speed of 6 becomes -6; if the next step is still beyond 9, the negative speed
        // prevents a second flip and a second sound.
        if ((p.x > 9 && speed > 0) || (p.x < -9 && speed < 0)) {
            speed = -speed;
            if (auto* source = object().get<AudioSource>()) source->play();
        }
        object().setPosition(p);
        if (auto* sprite = object().get<SpriteRenderer>()) sprite->flipX = speed < 0;
    }
};

// Every second spawns a copy of a template that falls and removes itself at the bottom.
class Spawner : public ComponentOf<Spawner> {
public:
    // Must be set before the routine first wakes, and the template must live as long as the
    // spawner runs. Not owned here.
    const Object* prototype = nullptr;
    // Counts all spawns so far and never goes down, unlike the number of drops currently in the
    // scene.
    int spawned = 0;
    void start() override { engine().startRoutine(*this, run()); }
    Task<void> run() {
        for (;;) {
            // The wait comes first, so no drop appears until a second of game time has passed.
            co_await waitGameSeconds(1.0);
            float x = random().range(-8.0f, 8.0f);
            scene().spawn(*prototype, {x, 18, 0}, 0);
            ++spawned;
        }
    }
};

// Falls 10 units a second in the fixed step. From the spawn height of 18 to the limit of -18 takes
// about 3.6 seconds, so with one spawn a second only three or four drops exist at a time.
class Faller : public ComponentOf<Faller> {
public:
    void fixedUpdate() override {
        Vec3 p = object().position();
        p.y -= 10 * time().deltaTime();
        object().setPosition(p);
        if (p.y < -18) scene().remove(object());
    }
    void update() override {
        // Tint cycles with the scene clock.
        if (auto* sprite = object().get<SpriteRenderer>()) {
            float t = time().sceneTime();
            // Each sine is scaled to 0.6 plus or minus 0.4, keeping red and green between 0.2 and
            // 1. The offset of 2 radians stops them from moving together, and blue stays full.
            sprite->color = {0.6f + 0.4f * std::sin(t * 3), 0.6f + 0.4f * std::sin(t * 3 + 2), 1, 1};
        }
    }
};

// Slides its element back and forth inside the clipped window it sits in.
class Slide : public ComponentOf<Slide> {
public:
    void update() override {
        // The bar swings 40 either way around the centre of a window 60 wide. At the far end the
        // 40-wide bar covers 20 to 60 while the window ends at 30, so clipping leaves a strip of
        // 10.
        if (auto* e = object().get<ui::Element>()) e->anchoredPosition.x = 40 * std::sin(time().sceneTime() * 2);
    }
};

// Uses one value for anchor and pivot, so the position is the offset between matching points of
// child and parent. With anchor (1, 1) and position (-6, -6), the element's own (1, 1) corner sits
// 6 inside the parent's on both axes.
ui::Element& uiElement(Scene& scene, const char* name, Object& parent, Vec2 anchor, Vec2 position, Vec2 size) {
    auto& e = scene.create(name, &parent).add<ui::Element>();
    e.anchor = anchor;
    e.pivot = anchor;
    e.anchoredPosition = position;
    e.size = size;
    return e;
}

// A UI corner: a button that counts its taps, and a clipped window with a sliding bar,
// sized in points so they keep their size on any screen density.
void buildDemoUi(Scene& scene) {
    scene.create("EventSystem").add<ui::Dispatcher>();
    Object& layer = scene.create("DemoUI");
    layer.add<ui::Layer>().sortOrder = 1;
    layer.add<ui::HitTesting>();
    layer.add<ui::Scaler>().mode = ui::ScaleMode::ConstantPhysicalSize;

    ui::Element& button = uiElement(scene, "UiButton", layer, {1, 1}, {-6, -6}, {90, 24});
    button.object().add<ui::Image>().color = {0.2f, 0.3f, 0.6f, 1};
    auto& label = button.object().add<ui::Text>();
    label.text = "ui taps: 0";
    label.fontSize = 11;
    // The count lives inside the listener, which is why the lambda is mutable. It is raised before
    // it is shown, so the first tap replaces 0 with 1.
    button.object().add<ui::Button>().addListener([taps = 0](Object& self) mutable {
        if (auto* t = self.get<ui::Text>()) t->text = "ui taps: " + std::to_string(++taps);
    });

    ui::Element& window = uiElement(scene, "UiWindow", layer, {0, 1}, {6, -6}, {60, 24});
    window.object().add<ui::Image>().color = {0, 0, 0, 1};
    window.object().add<ui::ClipMask>();
    // The bar is a child of the window rather than of the layer, which puts it under the window's
    // ClipMask.
    ui::Element& bar = uiElement(scene, "UiBar", window.object(), {0.5f, 0.5f}, {0, 0}, {40, 16});
    bar.pivot = {0.5f, 0.5f};
    bar.object().add<ui::Image>().texture = ui::Texture::solid({0.23f, 0.81f, 0.67f, 1});
    bar.object().add<Slide>();
}

// Looks in the library first, so building the scene again reuses the sprite instead of parsing its
// art twice. The last lookup returns the library's own sprite, since the parsed one has been moved
// into it.
const Sprite* demoSprite(Engine& engine, const char* name, const char* art) {
    if (const Sprite* s = engine.sprites().get(name)) return s;
    std::string error;
    if (auto sprite = SpriteLibrary::parse(name, art, error)) engine.sprites().add(std::move(*sprite));
    return engine.sprites().get(name);
}

}  // namespace

void buildDemoScene(Engine& engine, Scene& scene) {
    const Sprite* mover = demoSprite(engine, "demo-mover",
                                     "ppu 4\ny = #ffd23f\no = #ee4266\nk = #1b1b1e\n---\n..yyyy..\n.yyyyyyk\nyyyyyy..\n"
                                     "yyyoyyy.\nyyyyyy..\n.yyyyyyk\n..yyyy..\n");
    const Sprite* drop = demoSprite(engine, "demo-drop", "ppu 4\nw = #3bceac\n---\n.ww.\nwwww\nwwww\n.ww.\n");

    Object& camera = scene.create("Main Camera");
    camera.setPosition({0, 0, -10});
    Camera& cam = camera.add<Camera>();
    cam.orthographicSize = 21;
    cam.backgroundColor = {0.05f, 0.05f, 0.12f, 1};

    Object& title = scene.create("Title");
    title.setPosition({0, 14, 0});
    auto& text = title.add<TextRenderer>();
    text.text = "engine demo";
    text.size = 2;

    Object& bouncer = scene.create("Bouncer");
    bouncer.setPosition({0, 0, 0});
    bouncer.transform().setLocalScale({2, 2, 1});
    bouncer.add<SpriteRenderer>(mover);
    bouncer.add<AudioSource>("demo-bounce", 0.5f);
    bouncer.add<Mover>();

    // Made among the engine's templates rather than in the scene, so the spawner has something to
    // copy that isn't itself a falling drop.
    Object& dropTemplate = engine.templates().make("Drop");
    dropTemplate.add<SpriteRenderer>(drop, 1);
    dropTemplate.add<Faller>();
    // The state writer below finds live drops by this tag, so the two spellings must match.
    dropTemplate.setTag("Drop");

    Object& spawner = scene.create("Spawner");
    spawner.add<Spawner>().prototype = &dropTemplate;

    // Removed on the first frame: the dump shows it once, then never again.
    scene.create("Doomed");
    scene.remove(*scene.find("Doomed"));

    Object& button = scene.create("Button");
    button.setPosition({0, -14, 0});
    auto& label = button.add<TextRenderer>();
    label.text = "[ tap ]";
    label.size = 1.5f;
    auto& b = button.add<Button>();
    b.action = "demoTap";
    b.size = {8, 3};
    b.onClick = [](Object& self) {
        if (auto* t = self.get<TextRenderer>()) t->text = "tapped";
    };

    buildDemoUi(scene);

    // Captures nothing and finds the spawner by name on each call, so it holds no pointer into a
    // scene that may be gone. Without a spawner the count is 0.
    engine.addStateWriter([](Engine& e, nlohmann::json& state) {
        Object* s = e.scene().find("Spawner");
        state["demo"] = {{"spawned", s != nullptr ? s->get<Spawner>()->spawned : 0},
                         {"drops", e.scene().findAllWithTag("Drop").size()},
                         {"sounds", e.audio().playCount()}};
    });
}

}  // namespace app
