#pragma once
// One crawler segment. A head (tag "Head") steers: it crawls to a side, a hedge or another
// head and drops one row, reversing; in the bottom zone its drops go upward. A body segment
// (tag "Tail") replays the path of the segment in front of it. Segments join their chain
// when created: the nearest sibling to the right is the one in front. Movement runs in the
// fixed step, so every distance is per step.
#include <array>

#include "engine/scene/Component.h"
#include "engine/Math.h"
#include "engine/scene/ObjectRef.h"

namespace engine {
class AudioSource;
class Object;
struct Sprite;
class SpriteRenderer;
}  // namespace engine

namespace game {

class GameController;

class CrawlerSegment : public engine::ComponentOf<CrawlerSegment> {
public:
    static constexpr int updateNum = 15;  // size of every position ring
    // Heads turn when they pass these x coordinates; they crawl toward ±sideTarget.
    static constexpr float sideTurn = 11.86f;
    static constexpr float sideTarget = 21.85f;
    static constexpr float bottomZone = -17.0f;    // at or below: drops go upward
    static constexpr float bottomZoneEnd = -11.5f; // at or above: drops go downward again

    engine::AudioSource* source = nullptr;  // own crawling sound, found when created
    engine::ObjectRef inFront;
    engine::ObjectRef behind;
    engine::ObjectRef controllerObject;  // "MasterMind"
    const engine::Sprite* head0 = nullptr;
    const engine::Sprite* head1 = nullptr;
    const engine::Sprite* head2 = nullptr;
    const engine::Sprite* head3 = nullptr;
    const engine::Sprite* body0 = nullptr;
    const engine::Sprite* body1 = nullptr;
    const engine::Sprite* body2 = nullptr;
    const engine::Sprite* body3 = nullptr;
    float speed = 0.15f;  // units per second; the sign picks the orientation
    bool drop = false;
    bool inv = false;
    float updateTime = 0;
    float ttime = 0;
    int delay = 10;  // recorded steps before the follower starts; below updateNum
    std::array<engine::Vec3, updateNum> trail{};
    int posCount = 0;
    bool moving = false;
    bool left = false;
    bool centDrop = false;
    float dropPos = 0;
    bool bottom = false;
    const engine::Object* wall = nullptr;  // hedge left behind when shot
    bool prot = false;

    void start() override;
    void fixedUpdate() override;

    void killMe();
    void Dropping();
    void InvLeft();
    void setSpeed(float sp) { speed = sp; }

private:
    void joinChain();
    void stepHead(int scheme);
    void stepBody(const CrawlerSegment* front);
    void followerStartTest();
    void record();
    GameController* controller() const;
    static CrawlerSegment* segment(const engine::ObjectRef& ref);
    const engine::Sprite* headSprite(int slot) const;
    const engine::Sprite* bodySprite(int slot) const;

    engine::SpriteRenderer* renderer_ = nullptr;  // own, found when created
};

}  // namespace game
