#pragma once
// The game controller on "MasterMind": decides every frame what exists on the playfield
// (ship, giver, the crawler wave and its extra pieces, disruptors), counts waves, hits and
// points, runs the title loop while no game is on, and hands a lost game to the continue
// panel. Other scripts find it by the object name "MasterMind" and read its public fields.

#include "engine/scene/Component.h"
#include "engine/Math.h"
#include "engine/scene/ObjectRef.h"
#include "game/playfield/GamePrefs.h"

namespace engine {
class AudioSource;
class Object;
}  // namespace engine

namespace game {

class AdGlue;
class SocialHooks;

class GameController : public engine::ComponentOf<GameController> {
public:
    // Fields in the order the game's scripts know them; the dump keeps their original names
    // (state.controller). Templates are set by the scene.
    engine::AudioSource* source = nullptr;      // own, found when created; the scoring sound
    int disruptorsShot = 0;                     // 300-point awards this game
    int hedgeAwardStep = 0;                     // 0 or 1: the second of two 50-point awards counts a hedge
    int hedgesDestroyed = 0;                    // hedges destroyed (one per two 50-point awards)
    const engine::Object* oddWave = nullptr;    // wave on odd x
    const engine::Object* evenWave = nullptr;   // wave on even x, and the title loop's demo crawler
    const engine::Object* extraHead = nullptr;  // a lone head some waves add
    const engine::Object* disruptor = nullptr;
    const engine::Object* ship = nullptr;
    const engine::Object* titleButtons = nullptr;  // the title's button panel (tag "buttons")
    const engine::Object* title = nullptr;
    const engine::Object* giver = nullptr;
    const engine::Object* roboNuke = nullptr;
    int score = 0;
    bool nextLevelorHit = false;  // set by a hit or a continue until the next wave starts with a ship: shots clear
    bool spawned = true;
    bool waveDue = false;  // start a wave as soon as none is on the field
    bool newGame = false;
    bool gameOver = true;
    bool demoSchemeArmed = false;  // the title loop moves its demo to the next colour scheme at 2 s of 3
    int hit = 0;
    int x = 0;  // wave counter; x mod 4 is the colour scheme
    float tTime = 0;
    float sTime = 0;  // +0.04 per 60th of a second of scene clock; paces the disruptor
    float xFactor = 10;
    float spawnTime = 0;
    float gameOverTime = 0;
    bool disruptorsOn = false;                     // from the first even wave of a game
    const engine::Object* livesMessage = nullptr;  // the flying "lives" text after a hit
    const engine::Object* continuePanel = nullptr;
    int shipSprite = 0;
    engine::ObjectRef cameraObject;  // "Main Camera": the ad glue and the achievement hooks
    bool gameOverRequested = false;  // ends the game at the next frame (scripted runs and tests)

    void start() override;
    void update() override;

    // Colour scheme of the current wave (x mod 4).
    int scheme() const;
    int selectedShip() const { return shipSprite; }

    // Awards `points`; plays the scoring sound when `playSound` is set.
    void addPoints(int points, bool playSound);
    void startGame();
    // The ship was hit: one hit more, and the lives message while lives are left.
    void shipHit();
    // The continue was granted: the same wave again with one life.
    void continueGame();
    void endGame();
    void spawnRoboNuke();

private:
    void handleGameOver();
    void placeShip();
    void startWave();
    void titleLoopStep();
    void paceDisruptor();
    void advancePhase();
    void resetPhase();
    bool waveExists() const;
    bool waveHasSegments() const;
    bool exists(std::string_view name) const;
    bool existsWithTag(std::string_view tag) const;
    engine::Object* spawnAt(const engine::Object* prototype, engine::Vec3 position);
    AdGlue* adGlue() const;
    SocialHooks* social() const;
    void achievement(int id);

    double phaseStart_ = 0;  // scene clock (exact) when sTime last restarted
    PrefsFlusher flusher_;
};

}  // namespace game
