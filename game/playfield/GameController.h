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
    // Fields in the order the game's scripts know them. Templates are set by the scene.
    engine::AudioSource* source = nullptr;  // own, found when created; the scoring sound
    int cnter = 0;                          // 300-point awards this game
    int mushroomTwo = 0;                    // half-step counter of 50-point awards
    int mushroomCount = 0;                  // hedges destroyed (one per two 50-point awards)
    const engine::Object* enemy = nullptr;  // wave on odd x
    const engine::Object* slow = nullptr;   // wave on even x, and the title loop's demo crawler
    const engine::Object* newEnemy = nullptr;
    const engine::Object* distr = nullptr;
    const engine::Object* ship = nullptr;
    const engine::Object* Button = nullptr;
    const engine::Object* title = nullptr;
    const engine::Object* giver = nullptr;
    const engine::Object* roboNUKE = nullptr;
    int score = 0;
    bool nextLevelorHit = false;
    bool spawned = true;
    bool letsBegin = false;
    bool newGame = false;
    bool GameOver = true;
    bool funStop = false;
    int hit = 0;
    int x = 0;  // wave counter; x mod 4 is the colour scheme
    float tTime = 0;
    float sTime = 0;  // +0.04 per 60th of a second of scene clock; paces the disruptor
    float xFactor = 10;
    float spawnTime = 0;
    float gameOverTime = 0;
    bool on = false;
    const engine::Object* FlashingText = nullptr;
    const engine::Object* box = nullptr;
    int shipSprite = 0;
    engine::ObjectRef masterMind;  // "Main Camera"
    bool testGameOver = false;

    void start() override;
    void update() override;

    int getLevel() const;
    bool getBegin() const { return newGame; }
    int getScore() const { return score; }
    bool reset() const { return nextLevelorHit; }
    int returnHit() const { return hit; }
    int ShipSprite() const { return shipSprite; }

    // Awards `sc` points; plays the scoring sound when `playSound` is set.
    void addPoints(int sc, bool playSound);
    void startGame();
    void imHit();
    void conitune();
    void GameOv();
    void SpawnRoboNuke();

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
