/*
 * Sets up a scene with a controller that is switched off after its start, then supplies actors
 * that stay unstarted until begin(), so a test can add components first and then step time with
 * frame().
 */
#include "tests/game/combat/CombatFixture.h"

#include "engine/render/SpriteRenderer.h"

namespace skxtest {

CombatFixture::CombatFixture() {
    scene.create("Main Camera");
    engine::Object& master = scene.create("MasterMind");
    gc = &master.add<game::GameController>();
    scene.start(master);
    gc->setEnabled(false);
    gc->gameOver = false;
}

const engine::Sprite* CombatFixture::box(const std::string& name, float w, float h) {
    // A known name returns the sprite already registered, whatever size is asked for; actor()
    // avoids a clash by putting the size in the name.
    if (const engine::Sprite* known = engine.sprites().get(name)) return known;
    engine::Sprite s;
    s.name = name;
    s.pixelsPerUnit = 8;
    // The cast drops part pixels: 2.4 units give 19.2, so 19 pixels.
    s.image.width = static_cast<int>(w * 8);
    s.image.height = static_cast<int>(h * 8);
    s.image.rgba.assign(static_cast<std::size_t>(s.image.width * s.image.height * 4), 255);
    engine.sprites().add(std::move(s));
    return engine.sprites().get(name);
}

engine::Object& CombatFixture::actor(const std::string& name, const std::string& tag, engine::Vec3 at, float w,
                                     float h) {
    engine::Object& o = scene.create(name);
    o.setTag(tag);
    o.setPosition(at);
    o.add<engine::SpriteRenderer>(box("box" + std::to_string(w) + "x" + std::to_string(h), w, h));
    return o;
}

engine::Object& CombatFixture::begin(engine::Object& o) {
    scene.start(o);
    return o;
}

void CombatFixture::frame(std::vector<engine::Touch> touches) {
    engine::InputSnapshot snapshot;
    snapshot.touches = std::move(touches);
    engine.frame(frameSeconds, std::move(snapshot));
}

}  // namespace skxtest
