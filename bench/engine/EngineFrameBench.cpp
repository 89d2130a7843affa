// One engine frame with 2,000 objects, each carrying a component that moves its object and
// looks up a tagged object: the worst case the game has (every crawler segment and hedge
// finds the controller or the ship each frame).
#include <benchmark/benchmark.h>

#include "engine/Engine.h"

namespace {

class Seeker : public engine::ComponentOf<Seeker> {
public:
    float found = 0;
    void update() override {
        if (engine::Object* target = scene().findWithTag("Player")) found += target->position().x;
        engine::Vec3 p = object().position();
        p.y -= 0.001f;
        object().setPosition(p);
    }
};

void BM_EngineFrame2000Objects(benchmark::State& state) {
    engine::Engine engine({}, {}, 1);
    engine::Scene& scene = engine.scene();
    const int count = static_cast<int>(state.range(0));
    for (int i = 0; i < count; ++i) {
        engine::Object& o = scene.create("Segment");
        o.setTag(i % 2 == 0 ? "Head" : "Tail");
        o.setPosition({static_cast<float>(i % 20), static_cast<float>(i / 20), 0});
        o.add<Seeker>();
    }
    // The looked-up object comes last in creation order, so each lookup skips the inactive
    // decoys that share its tag.
    for (int i = 0; i < 10; ++i) scene.create("Decoy").setTag("Player");
    for (engine::Object* o : scene.objects()) {
        if (o->name() == "Decoy") o->setActive(false);
    }
    scene.create("Ship").setTag("Player");
    engine.frame(1.0 / 144.0, {});
    for (auto _ : state) {
        engine.frame(1.0 / 144.0, {});
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_EngineFrame2000Objects)->Arg(2000)->Unit(benchmark::kMicrosecond);

}  // namespace
