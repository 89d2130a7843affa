#include "tests/game/playfield/PlayfieldFixture.h"

#include "game/playfield/SceneVocabulary.h"
#include "game/scene/Scenes.h"

namespace skxtest {

ControllerFixture::ControllerFixture() {
    engine::TemplateStore& t = engine.templates();
    scene.create("Main Camera");
    engine::Object& master = scene.create("MasterMind");
    gc = &master.add<game::GameController>();
    // Each wave holds one head so that the controller sees it alive until it is cleared.
    for (const char* name : {"TheMachine", "TheFasterMachine"}) {
        // The character at index 3 picks the slot: 'M' in "TheMachine" fills oddWave, 'F' in
        // "TheFasterMachine" fills evenWave.
        engine::Object& wave = t.make(name);
        t.make("Crawler", &wave).setTag("Head");
        (name[3] == 'M' ? gc->oddWave : gc->evenWave) = &wave;
    }
    gc->extraHead = &t.make("NewEnemy");
    gc->ship = &t.make("Ship");
    gc->giver = &t.make("Giver");
    gc->title = &t.make("Title");
    gc->livesMessage = &t.make("Lives");
    engine::Object& disruptor = t.make("Disruptor");
    disruptor.setTag("evil");
    gc->disruptor = &disruptor;
    engine::Object& panel = t.make("Buttons");
    panel.setTag("buttons");
    gc->titleButtons = &panel;
    engine::Object& box = t.make("Box");
    box.setTag("buttons");
    gc->continuePanel = &box;
    engine::Object& nuke = t.make("RoboNuke");
    nuke.transform().setLocalPosition({0, 21.5f, 0});
    for (int i = 0; i < 4; ++i) t.make("Nuke" + std::to_string(i), &nuke).setTag("Head");
    gc->roboNuke = &nuke;
    // Started last, when the template pointers above are already set.
    scene.start(master);
}

int ControllerFixture::count(const std::string& name) const {
    int n = 0;
    // An object can still be listed after its removal, so removed ones are not counted.
    for (const engine::Object* o : scene.objects()) n += (o->name() == name && !o->removed()) ? 1 : 0;
    return n;
}

void ControllerFixture::clearWave() {
    for (engine::Object* o : scene.objects()) {
        const std::string& n = o->name();
        // The "(Clone)" suffix limits this to spawned copies; an object with the bare template
        // name stays.
        if (n == "TheMachine(Clone)" || n == "TheFasterMachine(Clone)" || n == "NewEnemy(Clone)" ||
            n == "RoboNuke(Clone)") {
            scene.remove(*o);
        }
    }
}

GameSceneFixture::GameSceneFixture() {
    game::registerScenes(engine, {});
    engine.loadScene(game::gameSceneIndex);
}

game::GameController& GameSceneFixture::gc() const {
    return *scene.find(game::names::MasterMind)->get<game::GameController>();
}

}  // namespace skxtest
