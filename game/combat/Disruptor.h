#pragma once
// The disruptor (tag "evil"): bounces diagonally about the ship's zone, between the heights
// −17 and −7 and the side limits, each bounce aiming it at the ship's side; it gathers in
// the half of the zone (above or below y = −12) that the ship is in. Slower on early
// waves. Moves a fixed distance per fixed step, whatever the step's duration.
#include <array>

#include "engine/scene/Component.h"
#include "engine/scene/ObjectRef.h"

namespace engine {
class AudioSource;
struct Sprite;
class SpriteRenderer;
}  // namespace engine

namespace game {

class GameController;

// Speed factor of wave `x`: 0.5 on the first, rising by 0.1 a wave to 1.0 from the sixth.
float disruptorWaveFactor(int x);

class Disruptor : public engine::ComponentOf<Disruptor> {
public:
    static constexpr float top = -7;
    static constexpr float bottom = -17;
    static constexpr float middle = -12;
    static constexpr float side = 10.53282f;
    static constexpr float removalDelay = 0.75f;
    static constexpr int buzzEvery = 16;  // fixed steps between buzzes

    inline static float baseSpeed = 0.5f;  // base step length, shared by all disruptors

    float speedX = baseSpeed;
    float speedY = baseSpeed * 0.5f;
    engine::AudioSource* source = nullptr;  // own buzz
    engine::ObjectRef controllerObject;     // "MasterMind"
    const engine::Sprite* head0 = nullptr;
    const engine::Sprite* head1 = nullptr;
    const engine::Sprite* head2 = nullptr;
    const engine::Sprite* head3 = nullptr;
    engine::ObjectRef player;  // the first "Player" when created
    float mod = 0;
    float updateTime = 0;
    float ttime = 0;

    void start() override;
    void fixedUpdate() override;

private:
    void showScheme(const GameController* gc);
    void bounce();
    GameController* controller() const;

    engine::SpriteRenderer* renderer_ = nullptr;  // own, found when created
};

}  // namespace game
