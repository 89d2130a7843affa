// The contact pass of one frame at a busy moment: 2 shots, 16 segments (a 12-segment wave
// and four lone heads: 5 heads, 11 bodies), a disruptor, the ship and a field of hedges
// (60, and more to show the growth). Every mover moved, nothing touches, so every test
// runs and no effect changes the scene between iterations. Counts allocations in the pass.
#include <benchmark/benchmark.h>

#include <vector>

#include "bench/allocations/AllocationCounter.h"
#include "engine/Engine.h"
#include "engine/render/SpriteRenderer.h"
#include "game/combat/CombatTemplates.h"
#include "game/combat/PlayerShip.h"
#include "game/combat/Shooting.h"
#include "game/combat/Contacts.h"
#include "game/playfield/CrawlerSegment.h"
#include "game/playfield/RemoveHedge.h"
#include "game/playfield/CrawlerWave.h"
#include "game/playfield/GameController.h"

namespace {

using engine::Object;
using engine::Vec3;

struct Field {
    engine::Engine engine{{}, {}, 3};
    engine::Scene& scene = engine.scene();
    std::vector<game::Contacts*> movers;

    explicit Field(int hedges) {
        engine.loadAssets(SKX_SOURCE_ASSETS);
        scene.create("Main Camera");
        Object& master = scene.create("MasterMind");
        auto& gc = master.add<game::GameController>();
        scene.start(master);
        gc.setEnabled(false);
        // Hedges on the rows 18.5 .. 1.5, in the columns between the crawler's lanes.
        for (int i = 0; i < hedges; ++i) {
            const float x = -10.5f + static_cast<float>(i % 8) * 3.0f;
            const float y = 18.5f - static_cast<float>((i / 8) % 18);
            spawnHedge({x, y, 0});
        }
        // A 12-segment wave on row 0.25 (between hedge rows) and four lone heads lower down.
        Object& wave = scene.create("TheMachine(Clone)");
        wave.add<game::CrawlerWave>();
        for (int i = 0; i < 12; ++i) segment({-6.0f + static_cast<float>(i), 0.25f, 0}, &wave);
        for (int i = 0; i < 4; ++i) segment({-9.0f + 6.0f * static_cast<float>(i), -3.25f, 0}, nullptr);
        scene.start(wave);
        for (Object* o : scene.findAllWithTag("Head")) freeze(*o);
        for (Object* o : scene.findAllWithTag("Tail")) freeze(*o);
        const Object& shot = game::buildShotTemplate(engine);
        for (float x : {-9.0f, 9.0f}) keep(scene.spawn(shot, {x, -9.8f, 0}, 0));
        keep(scene.spawn(game::buildDisruptorTemplate(engine), {10, -15, 0}, 0));
        Object& ship = scene.spawn(game::buildShipTemplate(engine, shot), {0, -11, 0}, 0);
        ship.get<game::PlayerShip>()->setEnabled(false);
        ship.get<game::Shooting>()->setEnabled(false);
    }
    void spawnHedge(Vec3 at) {
        Object& h = scene.create("Hedge(Clone)");
        h.setTag("Wall");
        h.setPosition(at);
        h.add<engine::SpriteRenderer>(engine.sprites().get("hedge-0"));
        auto& look = h.add<game::RemoveHedge>();
        look.head0 = look.head1 = look.head2 = look.head3 = engine.sprites().get("hedge-0");
        scene.start(h);
    }
    void segment(Vec3 at, Object* parent) {
        Object& s = scene.create("Segment(Clone)", parent);
        s.setPosition(at);
        s.add<engine::SpriteRenderer>(engine.sprites().get("head-0"));
        auto& crawler = s.add<game::CrawlerSegment>();
        crawler.head0 = crawler.head1 = crawler.head2 = crawler.head3 = engine.sprites().get("head-0");
        crawler.body0 = crawler.body1 = crawler.body2 = crawler.body3 = engine.sprites().get("body-0");
        game::addCrawlerCollisions(s);
        if (parent == nullptr) scene.start(s);
    }
    void freeze(Object& o) {
        o.get<game::CrawlerSegment>()->setEnabled(false);
        keep(o);
    }
    void keep(Object& o) {
        auto* c = o.get<game::Contacts>();
        c->setEnabled(false);  // the benchmark runs the pass itself
        movers.push_back(c);
    }
    // Every mover steps a little, back and forth, then runs its pass.
    void pass(float step) {
        for (game::Contacts* c : movers) {
            Object& o = c->object();
            o.setPosition(o.position() + Vec3{step, 0, 0});
            c->pass();
        }
    }
};

void CollisionPass(benchmark::State& state) {
    Field field(static_cast<int>(state.range(0)));
    field.engine.frame(1.0 / 144.0, {});
    const int score = field.scene.find("MasterMind")->get<game::GameController>()->score;
    float step = 0.01f;
    field.pass(step);  // scratch lists reach their size
    long allocated = 0;
    for (auto _ : state) {
        step = -step;
        const long before = benchalloc::allocations();
        field.pass(step);
        allocated += benchalloc::allocations() - before;
    }
    if (field.scene.find("MasterMind")->get<game::GameController>()->score != score) {
        state.SkipWithError("a contact happened; the field is not as laid out");
    }
    state.counters["movers"] = static_cast<double>(field.movers.size());
    state.counters["hedges"] = static_cast<double>(field.scene.findAllWithTag("Wall").size());
    state.counters["allocs_per_pass"] = static_cast<double>(allocated) / static_cast<double>(state.iterations());
}
BENCHMARK(CollisionPass)->Arg(60)->Arg(120)->Arg(240)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
