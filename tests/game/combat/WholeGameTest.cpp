// A whole game, seeded and scripted as the headless runner plays it: the script starts the
// game, sweeps the ship side to side with a finger down (auto-fire) and then lets go. The
// points are counted from the dump state of every frame (what was shot down or worn away),
// never from the score, and must add up to the final score.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>

#include "apps/common/InputScript.h"
#include "engine/input/Button.h"
#include "engine/Engine.h"
#include "game/scene/Scenes.h"

namespace {

// Points awarded between two consecutive dumps, told from what disappeared or wore down.
struct AwardLedger {
    std::map<std::string, int> counts;  // "hedge", "Tail", "Head", "disruptor"

    void add(const nlohmann::json& before, const nlohmann::json& after) {
        const nlohmann::json& pc = before["controller"];
        std::map<std::uint64_t, int> hedges;
        for (const auto& h : after["hedges"]) hedges[h["id"]] = h["hitCnt"];
        std::map<std::uint64_t, bool> known;
        for (const auto& h : before["hedges"]) known[h["id"]] = true;
        // A hedge planted and shot in the same frame arrives with its hit.
        for (const auto& [id, hits] : hedges) {
            if (!known.count(id)) counts["hedge"] += hits;
        }
        for (const auto& h : before["hedges"]) {
            auto now = hedges.find(h["id"]);
            const int was = h["hitCnt"];
            if (now == hedges.end()) {
                // Gone at its second hit, in the frame of the hit.
                if (was == 1 && !pc["newGame"].get<bool>()) counts["hedge"] += 1;
            } else if (now->second > was) {
                counts["hedge"] += now->second - was;
            }
        }
        const bool playing = !pc["nextLevelorHit"].get<bool>() && !pc["newGame"].get<bool>() && !pc["GameOver"].get<bool>();
        if (!playing) return;  // segments and disruptors leaving now were not shot
        std::map<std::uint64_t, bool> segments;
        for (const auto& g : after["segments"]) segments[g["id"]] = true;
        for (const auto& g : before["segments"]) {
            if (!segments.count(g["id"])) counts[g["tag"].get<std::string>()] += 1;
        }
        const nlohmann::json& pd = before["disruptor"];
        const nlohmann::json& nd = after["disruptor"];
        if (!pd.is_null() && !before["ship"].is_null() && (nd.is_null() || nd["id"] != pd["id"])) {
            counts["disruptor"] += 1;
        }
    }
    int points() const {
        const std::map<std::string, int> each{{"hedge", 50}, {"Tail", 150}, {"Head", 200}, {"disruptor", 300}};
        int sum = 0;
        for (const auto& [what, n] : counts) sum += each.at(what) * n;
        return sum;
    }
};

bool press(engine::Scene& scene, const std::string& action) {
    for (engine::Object* o : scene.objects()) {
        auto* b = o->get<engine::Button>();
        if (b != nullptr && b->action == action && !o->removed() && o->activeInHierarchy()) {
            b->press();
            return true;
        }
    }
    return false;
}

TEST(WholeGame, AScriptedGameClearsAWaveEndsAfterThreeHitsAndScoresWhatItAwarded) {
    std::ifstream file(std::string(SKX_COMBAT_FIXTURES) + "/whole-game.json");
    std::stringstream text;
    text << file.rdbuf();
    std::string error;
    std::optional<app::InputScript> script = app::InputScript::parse(text.str(), error);
    ASSERT_TRUE(script) << error;

    engine::Engine engine({}, {}, 7);  // the runner's seed 7, as scripts/replay-game.sh runs it
    engine.loadAssets(SKX_SOURCE_ASSETS);
    game::registerScenes(engine, {});
    engine.loadScene(game::gameSceneIndex);

    AwardLedger ledger;
    nlohmann::json before;
    int wavesCleared = 0;
    bool sawRoboNuke = false;
    std::optional<nlohmann::json> end;
    for (std::uint64_t frame = 1; frame <= 20000 && !end; ++frame) {
        engine::InputSnapshot input = script->snapshot(frame);
        for (const std::string& call : script->calls(frame)) ASSERT_TRUE(press(engine.scene(), call)) << call;
        engine.frame(1.0 / 144.0, std::move(input));
        nlohmann::json now = engine.observableState();
        sawRoboNuke = sawRoboNuke || engine.scene().find("RoboNuke(Clone)") != nullptr;
        if (!before.is_null()) {
            ledger.add(before, now);
            const nlohmann::json& pc = before["controller"];
            const nlohmann::json& c = now["controller"];
            if (c["x"] > pc["x"] && pc["x"] >= 1 && !pc["nextLevelorHit"].get<bool>() && !pc["GameOver"].get<bool>()) {
                ++wavesCleared;
            }
            if (c["GameOver"].get<bool>() && !pc["GameOver"].get<bool>()) end = c;
        }
        before = std::move(now);
    }
    ASSERT_TRUE(end) << "the game did not end";
    EXPECT_EQ((*end)["hit"], 3);
    EXPECT_GE(wavesCleared, 1);
    // A RoboNuke's hedge wear scores nothing and would read as hits here; none comes this early.
    EXPECT_FALSE(sawRoboNuke);
    for (const char* what : {"hedge", "Tail", "Head", "disruptor"}) EXPECT_GT(ledger.counts[what], 0) << what;
    EXPECT_EQ((*end)["score"].get<int>(), ledger.points());
}

}  // namespace
