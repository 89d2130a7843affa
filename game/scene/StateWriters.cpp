/*
 * Copies live game state into a JSON object for dumps. Each writer registered here looks up its
 * objects in the current scene and fills its own top-level keys, so the writers share nothing but
 * the JSON they are handed. They read components without changing them, and absent objects show up
 * as null, false, an empty list or a left-out key.
 */
#include "game/scene/StateWriters.h"

#include "engine/Engine.h"
#include "engine/ui/Element.h"
#include "engine/ui/Text.h"
#include "game/hud/FlashingText.h"
#include "game/hud/ScoreDisplay.h"
#include "game/playfield/CrawlerSegment.h"
#include "game/playfield/RemoveHedge.h"
#include "game/playfield/SceneVocabulary.h"
#include "game/playfield/GameController.h"
#include "game/scene/AdWiring.h"

namespace game {
namespace {

// Ids as the dump's object list gives them, so entries can be matched to objects.
std::uint64_t idOf(const engine::Object& o) { return o.sequence(); }

// Without a controller the key is still written, as null, so a reader can tell a scene that has
// none from a dump that lacks this writer.
void writeController(engine::Engine& engine, nlohmann::json& state) {
    engine::Object* master = engine.scene().find(names::MasterMind);
    const GameController* gc = master != nullptr ? master->get<GameController>() : nullptr;
    if (gc == nullptr) {
        state["controller"] = nullptr;
        return;
    }
    // Several keys differ from the fields they show: "letsBegin" is waveDue, "cnter" is
    // disruptorsShot and "mushroomTwo" is hedgeAwardStep. Renaming a field leaves the dump alone,
    // but changing a key breaks whoever reads it.
    state["controller"] = {{"x", gc->x},
                           {"hit", gc->hit},
                           {"score", gc->score},
                           {"newGame", gc->newGame},
                           {"nextLevelorHit", gc->nextLevelorHit},
                           {"GameOver", gc->gameOver},
                           {"letsBegin", gc->waveDue},
                           {"on", gc->disruptorsOn},
                           {"spawned", gc->spawned},
                           {"sTime", gc->sTime},
                           {"xFactor", gc->xFactor},
                           {"cnter", gc->disruptorsShot},
                           {"mushroomTwo", gc->hedgeAwardStep},
                           {"mushroomCount", gc->hedgesDestroyed}};
}

// One pass over the scene fills both lists. They start as explicit arrays, because a default JSON
// value would be written as null when there are no segments or hedges.
void writeSegmentsAndHedges(engine::Engine& engine, nlohmann::json& state) {
    nlohmann::json segments = nlohmann::json::array();
    nlohmann::json hedges = nlohmann::json::array();
    for (const engine::Object* o : engine.scene().objects()) {
        if (const auto* s = o->get<CrawlerSegment>()) {
            segments.push_back({{"id", idOf(*o)},
                                {"tag", o->tag()},
                                {"left", s->left},
                                {"drop", s->drop},
                                {"inv", s->inv},
                                {"prot", s->prot},
                                {"bottom", s->bottom},
                                {"centDrop", s->centDrop},
                                {"posCount", s->posCount},
                                {"moving", s->moving},
                                {"speed", s->speed}});
        }
        if (const auto* h = o->get<RemoveHedge>()) hedges.push_back({{"id", idOf(*o)}, {"hitCnt", h->hitCount}});
    }
    state["segments"] = std::move(segments);
    state["hedges"] = std::move(hedges);
}

// The score display's numbers and every lives message in flight (pixels, its pivot).
void writeHud(engine::Engine& engine, nlohmann::json& state) {
    nlohmann::json hud = nlohmann::json::object();
    nlohmann::json messages = nlohmann::json::array();
    for (const engine::Object* o : engine.scene().objects()) {
        // Without a score display "score" is left out; with several, the last one in the object
        // list wins.
        if (const auto* s = o->get<ScoreDisplay>()) hud["score"] = {{"myScore", s->score}, {"highScore", s->highScore}};
        if (const auto* f = o->get<FlashingText>()) {
            const auto* element = o->get<ui::Element>();
            const auto* text = o->get<ui::Text>();
            // A message lacking its element or text is still listed, with a default position or an
            // empty string, so the count of messages stays right.
            engine::Vec2 p = element != nullptr ? element->screenPosition() : engine::Vec2{};
            messages.push_back({{"id", idOf(*o)},
                                {"text", text != nullptr ? text->text : ""},
                                {"mode", f->mode},
                                {"lives", f->lives},
                                {"speed", f->speed},
                                {"GameTime", f->elapsed},
                                {"pos", {p.x, p.y}}});
        }
    }
    hud["lives"] = engine.scene().findWithTag(tags::Lives) != nullptr;
    hud["messages"] = std::move(messages);
    state["hud"] = std::move(hud);
}

// Stored values are variants; visiting one assigns the type it holds, so a number stays a number
// in the JSON and does not become text.
void writePrefs(engine::Engine& engine, nlohmann::json& state) {
    nlohmann::json prefs = nlohmann::json::object();
    for (const auto& entry : engine.prefs().values()) {
        // Clang 14 does not let a lambda capture a structured binding.
        std::visit([&](const auto& v) { prefs[entry.first] = v; }, entry.second);
    }
    state["prefs"] = std::move(prefs);
}

}  // namespace

// The ad writer is added along with the playfield's own, so one call sets up the whole dump.
void addPlayfieldStateWriters(engine::Engine& engine) {
    engine.addStateWriter(writeController);
    engine.addStateWriter(writeSegmentsAndHedges);
    engine.addStateWriter(writeHud);
    engine.addStateWriter(writePrefs);
    addAdStateWriter(engine);
}

}  // namespace game
