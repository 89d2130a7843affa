/*
 * Turns flags, counters and clocks into spawns, once per frame. update first settles a requested
 * end, the clocks, a lost game and the ship, then takes at most one branch of a chain (giver, due
 * wave, emptied field, title loop), and paces the disruptor last. Calls such as shipHit, startGame
 * and continueGame mainly set state that the following updates act on. What stands on the field is
 * not remembered but looked up by name or tag, so the spawned copies must keep those names.
 */
#include "game/playfield/GameController.h"

#include <cmath>
#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/time/Clock.h"
#include "engine/Engine.h"
#include "engine/storage/Preferences.h"
#include "engine/Random.h"
#include "engine/scene/Scene.h"
#include "game/playfield/AdGlue.h"
#include "game/playfield/SceneVocabulary.h"
#include "game/playfield/SocialHooks.h"
#include "game/playfield/WaveTable.h"

namespace game {
namespace {

// The disruptor timer's numbers were written for 60 frames a second: +0.04 a frame, a
// disruptor when it reaches 9, so 225 frames = 3.75 s. It runs on the scene clock at that
// rate, so the game is equally hard at any frame rate and exactly as written at 60.
constexpr double phaseStep = 0.04;       // sTime per sixtieth of a second
constexpr double phaseFrameRate = 60;    // the frame rate those numbers count
constexpr double phaseResolution = 1e4;  // parts of a frame kept: 1.7 µs, below any frame's rounding
constexpr float disruptorPhase = 9.0f;      // sTime at which a disruptor is due
// sTime is taken modulo this, so while nothing resets it the window from 9 to 10 comes round every
// 250 sixtieths of a second: at 19, at 29 and so on.
constexpr float disruptorPhaseCycle = 10.0f;
constexpr float xFactorLift = 10.0f;        // above this the disruptor phase is not waited for
constexpr engine::Vec3 shipSpot{0, -11, 0};
constexpr engine::Vec3 giverSpot{0, 19.5f, -2};
constexpr engine::Vec3 buttonSpot{0, -10, 0};
constexpr engine::Vec3 titleSpot{0, 13, -1};
constexpr float disruptorSide = 10;
constexpr float disruptorY = -8;

}  // namespace

void GameController::start() {
    cameraObject = engine::ObjectRef(scene().find(names::MainCamera));
    source = object().get<engine::AudioSource>();
    applyMasterVolume(source, prefs());
    phaseStart_ = time().sceneSecondsExact();  // the game view may be made long after the scene
    if (std::optional<int> stored = storedShip(prefs())) {
        shipSprite = *stored;
    } else {
        prefs().setInt(prefkeys::Ship, 0);
    }
}

void GameController::update() {
    // Handled first because endGame sets hit to 3, which lets handleGameOver run in this same
    // frame.
    if (gameOverRequested) {
        endGame();
        gameOverRequested = false;
    }
    tTime = time().sceneTime();
    advancePhase();
    if (hit > 2) handleGameOver();
    placeShip();

    // A missing giver holds the wave back for this frame, and an emptied field only sets waveDue,
    // so its next wave starts one frame later at the earliest.
    if (!exists(names::GiverClone) && hit <= 2) {
        spawnAt(giver, giverSpot);
    } else if (waveDue) {
        // Repeated while the old wave is still there, so the disruptor's count begins with the new
        // wave.
        resetPhase();
        if (!waveExists()) startWave();
    } else if (!waveHasSegments() && exists(names::ShipClone)) {
        waveDue = true;
    } else if (gameOver) {
        titleLoopStep();
    }
    paceDisruptor();
}

int GameController::scheme() const { return colourScheme(x); }

void GameController::handleGameOver() {
    // With gameOverTime at 20, nothing happens until the first frame past 21 s, nor while an
    // object tagged "buttons" exists.
    if (tTime > gameOverTime + 1 && !existsWithTag(tags::Buttons)) {
        if (gameOver) {
            endGame();
        } else {
            spawnAt(continuePanel, object().position());
        }
    }
    // Cleared on every frame with more than two hits, so no wave becomes due until startGame or
    // continueGame lowers hit.
    waveDue = false;
    flusher_.flush(prefs());
}

void GameController::placeShip() {
    if ((nextLevelorHit && tTime <= spawnTime) || exists(names::ShipClone) || gameOver || existsWithTag(tags::Buttons)) {
        return;
    }
    spawnAt(ship, shipSpot);
    // The name is looked up again because spawnAt creates nothing when the template is unset; the
    // phase then runs on.
    if (exists(names::ShipClone)) resetPhase();
}

void GameController::startWave() {
    xFactor -= 0.5f;
    // After a hit or a continue x stands still and the wave repeats. A new game begins at x 0, so
    // its first wave is 1 and takes the odd template.
    if (!nextLevelorHit) ++x;
    if (x == 4 && !gameOver) achievement(achievements::WorldOfColour);
    engine::Vec3 own = object().position();
    if (x % 2 != 0) {
        spawnAt(oddWave, {own.x, own.y, 0});
    } else {
        spawnAt(evenWave, {own.x, own.y, 0});
        disruptorsOn = true;
    }
    WavePieces pieces = wavePieces(x);
    if (pieces.roboNuke) spawnRoboNuke();
    for (engine::Vec2 spot : pieces.extraHeads) spawnAt(extraHead, {spot.x, spot.y, 0});
    waveDue = false;
    newGame = false;
    gameOver = false;
    // Without a ship the flag stays set, and the next wave started keeps x as well.
    if (exists(names::ShipClone)) nextLevelorHit = false;
}

void GameController::spawnRoboNuke() {
    if (roboNuke == nullptr) return;
    std::vector<engine::Object*> walls = scene().findAllWithTag(tags::Wall);
    std::vector<float> xs;
    xs.reserve(walls.size());
    for (const engine::Object* wall : walls) xs.push_back(wall->position().x);
    float column = roboNukeColumn(std::move(xs));
    engine::Vec3 own = roboNuke->transform().localPosition();
    engine::Object& copy = scene().spawn(*roboNuke, {column, own.y, own.z}, roboNuke->transform().localRotationZ());
    int trim = roboNukeTrim(static_cast<int>(copy.children().size()), x);
    // Copied out first, so removing children cannot disturb the list being walked. trim must lie
    // between 0 and the child count, or the range leaves the list.
    std::vector<engine::Object*> first(copy.children().begin(), copy.children().begin() + trim);
    for (engine::Object* child : first) scene().remove(*child);
}

void GameController::titleLoopStep() {
    // startGame does not touch these two counters; they go back to zero here, between games.
    disruptorsShot = 0;
    hedgesDestroyed = 0;
    flusher_.flush(prefs());
    if (BestScore(prefs()).is(score)) {
        if (SocialHooks* hooks = social()) hooks->submitHighScore();
    }
    // The flag limits the change to one per 3 s cycle: at 7.9 s (p 1.9) it is armed, at 8.1 s (p
    // 2.1) x moves on once, and it is armed again from 9 s.
    float p = std::fmod(tTime, 3.0f);
    if (p > 2 && demoSchemeArmed) {
        demoSchemeArmed = false;
        ++x;
    } else if (p < 2) {
        demoSchemeArmed = true;
    }
    if (!waveExists()) {
        engine::Vec3 own = object().position();
        spawnAt(evenWave, {own.x, own.y, 0});
    }
    if (!exists(names::TitleClone)) {
        spawnAt(titleButtons, buttonSpot);
        spawnAt(title, titleSpot);
    }
}

void GameController::paceDisruptor() {
    bool disruptorAlive = existsWithTag(tags::Evil);
    // Holding the phase at 0 while a disruptor lives makes the next one wait the full time after
    // this one has gone.
    if (disruptorAlive) resetPhase();
    float p = std::fmod(sTime, disruptorPhaseCycle);
    bool lifted = xFactor > xFactorLift;
    // spawned is true while a disruptor may still come in this cycle. It turns false here even
    // when disruptorsOn is false and nothing appears, so the side is drawn once per cycle, and
    // true again when p falls back to 9 or less.
    if ((lifted || p >= disruptorPhase) && spawned && !disruptorAlive && exists(names::ShipClone)) {
        int side = random().range(0, 1);
        if (disruptorsOn) spawnAt(disruptor, {side == 1 ? -disruptorSide : disruptorSide, disruptorY, 0});
        spawned = false;
    } else if (lifted || p <= disruptorPhase) {
        spawned = true;
    }
}

void GameController::addPoints(int points, bool playSound) {
    if (points == 50) {
        // The step goes 0, 1, 0, so the second, fourth and sixth awards each count one hedge.
        int before = hedgeAwardStep++;
        if (before == 1) {
            hedgeAwardStep = 0;
            ++hedgesDestroyed;
            if (hedgesDestroyed >= 1000) achievement(achievements::Deforester);
        }
    } else if (points == 300) {
        // Tested before the increment, so the 51st award is the first to find 50 here.
        if (disruptorsShot >= 50) achievement(achievements::DisruptTheDistributor);
        ++disruptorsShot;
    }
    score += points;
    if (playSound && source != nullptr) source->play();
}

void GameController::startGame() {
    score = 0;
    waveDue = true;
    newGame = true;
    hit = 0;
    x = 0;
    // Spawned here because placeShip does nothing while gameOver is set, and that flag falls only
    // when startWave runs.
    spawnAt(ship, shipSpot);
    if (AdGlue* glue = adGlue()) {
        glue->hideBanner();
        glue->destroyInterstitial();
    }
}

void GameController::shipHit() {
    nextLevelorHit = true;
    // placeShip compares this with tTime: a hit at 10 s keeps the ship away until after 11.5 s.
    spawnTime = tTime + 1.5f;
    gameOverTime = time().sceneTime();
    ++hit;
    if (hit <= 2) spawnAt(livesMessage, object().position());
}

void GameController::continueGame() {
    if (AdGlue* glue = adGlue()) {
        glue->hideBanner();
        glue->destroyInterstitial();
    }
    nextLevelorHit = true;
    waveDue = true;
    // One life: the next hit makes 3, which update treats as a lost game.
    hit = 2;
}

void GameController::endGame() {
    // A hit count of 3 also stops update from spawning a giver, so the chain can reach the title
    // loop.
    hit = 3;
    nextLevelorHit = false;
    xFactor = 0;
    gameOver = true;
    disruptorsOn = false;
    if (AdGlue* glue = adGlue()) glue->showBanner();
}

void GameController::advancePhase() {
    // Frame durations are whole nanoseconds (1/144 s rounds down), so the count is rounded
    // to a ten-thousandth of a frame: 540 frames of 1/144 s read as exactly 225.
    const double frames = (time().sceneSecondsExact() - phaseStart_) * phaseFrameRate;
    // Computed from the start time instead of summed per frame, so errors do not add up. 3.75 s
    // give 225 frames and sTime 9; a count left just below 225 would delay the disruptor by a
    // frame.
    sTime = static_cast<float>(std::round(frames * phaseResolution) / phaseResolution * phaseStep);
}

// Both are needed: phaseStart_ for the coming frames, sTime because advancePhase has already run
// when update resets the phase.
void GameController::resetPhase() {
    phaseStart_ = time().sceneSecondsExact();
    sTime = 0;
}

// Looks for the container, which can outlast its last segment briefly. If a copy had another name,
// the title loop would spawn a new wave every frame.
bool GameController::waveExists() const {
    return exists(names::TheMachineClone) || exists(names::TheFasterMachineClone);
}

bool GameController::waveHasSegments() const {
    // A body segment whose head was shot is promoted only at its next fixed step; on the
    // frames between (most frames above 50 a second) the wave has no "Head" but is alive.
    return existsWithTag(tags::Head) || existsWithTag(tags::Tail);
}

bool GameController::exists(std::string_view name) const { return scene().find(name) != nullptr; }

bool GameController::existsWithTag(std::string_view tag) const { return scene().existsWithTag(tag); }

// Returns null for an unset template, which turns that spawn into a no-op. Copies take the
// controller's own rotation.
engine::Object* GameController::spawnAt(const engine::Object* prototype, engine::Vec3 position) {
    if (prototype == nullptr) return nullptr;
    return &scene().spawn(*prototype, position, object().transform().rotationZ());
}

AdGlue* GameController::adGlue() const {
    engine::Object* camera = cameraObject.get();
    return camera != nullptr ? camera->get<AdGlue>() : nullptr;
}

SocialHooks* GameController::social() const {
    engine::Object* camera = cameraObject.get();
    return camera != nullptr ? camera->get<SocialHooks>() : nullptr;
}

void GameController::achievement(int id) {
    if (SocialHooks* hooks = social()) hooks->unlockAchievement(id);
}

}  // namespace game
