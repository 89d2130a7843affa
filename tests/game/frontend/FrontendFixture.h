#pragma once
// The game scene as the app builds it, with helpers to reach the continue offer and to
// press buttons the way scripted runs do, and an ad glue whose answers the test scripts.
#include <string>

#include "engine/input/Button.h"
#include "engine/Engine.h"
#include "game/frontend/ButtonAction.h"
#include "game/frontend/Continue.h"
#include "game/playfield/AdGlue.h"
#include "game/playfield/SceneVocabulary.h"
#include "game/playfield/GameController.h"
#include "game/scene/Scenes.h"

namespace skxtest {

// Counts every call; readyToPlay goes false on showContinueInterstitial and back to true when the test
// says the interstitial closed (or at once, for an interstitial that cannot be served).
struct ScriptedGlue : engine::ComponentOf<ScriptedGlue>, game::AdGlue {
    int bannersShown = 0;
    int bannersHidden = 0;
    int interstitials = 0;
    int interstitialsHidden = 0;
    int continues = 0;
    bool ready = true;
    bool closesAtOnce = false;

    void hideBanner() override { ++bannersHidden; }
    void showBanner() override { ++bannersShown; }
    void destroyInterstitial() override { ++interstitialsHidden; }
    void showInterstitial() override { ++interstitials; }
    void showContinueInterstitial() override {
        ++continues;
        ready = closesAtOnce;
    }
    bool isReadyToPlay() const override { return ready; }
};

struct FrontendFixture {
    static constexpr double frameSeconds = 1.0 / 144.0;

    engine::Engine engine{{}, {}, 5};
    engine::Scene& scene = engine.scene();

    FrontendFixture() {
        engine.loadAssets(SKX_SOURCE_ASSETS);  // sprites give the game's sizes, and so its contacts
        game::registerScenes(engine, {});
        engine.loadScene(game::gameSceneIndex);
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) engine.frame(frameSeconds, {});
    }
    game::GameController& gc() const {
        return *scene.find(game::names::MasterMind)->get<game::GameController>();
    }
    ScriptedGlue& addGlue() { return scene.find(game::names::MainCamera)->add<ScriptedGlue>(); }
    // A world button (the title's) by its action.
    bool pressWorld(const std::string& action) {
        for (engine::Object* o : scene.objects()) {
            auto* b = o->get<engine::Button>();
            if (b != nullptr && b->action == action && !o->removed()) {
                b->press();
                return true;
            }
        }
        return false;
    }
    bool press(const std::string& action) { return game::pressAction(scene, action); }
    // The live continue panel's component, or null.
    game::Continue* offer() const {
        engine::Object* panel = scene.find("ContinuePanel(Clone)");
        return panel != nullptr && !panel->removed() ? panel->get<game::Continue>() : nullptr;
    }
    // Starts a game with `points` scored, takes the third hit and runs until the panel is up.
    void toContinueOffer(int points) {
        frames(2);  // the title's buttons come with the first frame
        pressWorld("startGame");
        frames(10);
        gc().score = points;
        gc().hit = 2;
        gc().shipHit();
        if (engine::Object* ship = scene.find("Ship(Clone)")) scene.remove(*ship);  // as the ship does
        for (int i = 0; i < 400 && offer() == nullptr; ++i) frames(1);
    }
    // Runs until the open offer has been up for at least `seconds`.
    void offerOpenFor(float seconds) {
        for (int i = 0; i < 144 * 20 && offer() != nullptr && offer()->openSeconds < seconds; ++i) frames(1);
    }
};

}  // namespace skxtest
