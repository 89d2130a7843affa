/*
 * Moves one segment of a crawling chain. The head steers, turns and drops, while each body segment
 * replays the positions recorded by the segment in front of it. Neighbours are linked by inFront
 * and behind: direction is copied from the front, speed is pushed to the back, and a body whose
 * front has gone becomes a head itself. Both kinds record their own trail, so the followers carry
 * on unchanged after such a promotion.
 */
#include "game/playfield/CrawlerSegment.h"

#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/time/Clock.h"
#include "engine/scene/Scene.h"
#include "engine/render/SpriteRenderer.h"
#include "game/playfield/GamePrefs.h"
#include "game/playfield/SceneVocabulary.h"
#include "game/playfield/WaveTable.h"
#include "game/playfield/CrawlerWave.h"
#include "game/playfield/GameController.h"

namespace game {
namespace {

constexpr float removalDelay = 0.75f;  // seconds a frozen segment stays after a hit
constexpr int tailPoints = 150;
constexpr int headPoints = 200;

}  // namespace

void CrawlerSegment::start() {
    controllerObject = engine::ObjectRef(scene().find(names::MasterMind));
    source = object().get<engine::AudioSource>();
    renderer_ = object().get<engine::SpriteRenderer>();
    applyMasterVolume(source, prefs());
    joinChain();
}

// Links to the nearest sibling with a larger x: of segments at 1, 2 and 3, the first follows the
// second, the second follows the third, and the third finds none and becomes the head. Positions
// are read once, at start, so the wave must already be in place.
void CrawlerSegment::joinChain() {
    engine::Object* parent = object().parent();
    std::vector<engine::Object*> siblings;
    if (parent != nullptr) {
        if (const CrawlerWave* wave = parent->get<CrawlerWave>()) {
            siblings = wave->segments();
        } else {
            siblings = scene().findAllWithTag(tags::Set);
        }
    }
    const float ownX = object().position().x;
    engine::Object* nearest = nullptr;
    float nearestX = 0;
    for (engine::Object* candidate : siblings) {
        if (candidate == &object()) continue;
        float cx = candidate->position().x;
        if (cx > ownX && (nearest == nullptr || cx < nearestX)) {
            nearest = candidate;
            nearestX = cx;
        }
    }
    if (nearest == nullptr) {
        object().setTag(std::string(tags::Head));
        return;
    }
    if (auto* front = nearest->get<CrawlerSegment>()) {
        inFront = nearest->ref();
        object().setTag(std::string(tags::Tail));
        front->behind = object().ref();
    }
}

void CrawlerSegment::fixedUpdate() {
    drop = drop || centDrop;
    CrawlerSegment* front = segment(inFront);
    if (!inFront && !object().compareTag(tags::Head)) {
        object().setTag(std::string(tags::Head));
        // A new head begins with a turn and a drop, unless a drop already holds prot.
        if (!prot) prot = drop = true;
    } else if (object().compareTag(tags::Tail) && front != nullptr) {
        // Copied every step so that a body promoted later already knows which way it was heading.
        left = front->left;
    }
    const GameController* gc = controller();
    if (gc != nullptr && gc->newGame) scene().remove(object());
    if (gc != nullptr && gc->nextLevelorHit) {
        // updateTime is not advanced while frozen, so it holds the last moving step: frozen after
        // a step at 20.0, the segment goes at the first step past 20.75.
        if (time().time() > updateTime + removalDelay) scene().remove(object());
        return;
    }
    updateTime = time().time();
    object().transform().setRotationZ(speed > 0 ? 0.0f : 180.0f);
    CrawlerSegment* back = segment(behind);
    if (back != nullptr) back->speed = speed;

    const int slot = schemeSlot(gc != nullptr ? gc->scheme() : 0);
    if (object().compareTag(tags::Head)) {
        stepHead(slot);
    } else if (object().compareTag(tags::Tail)) {
        stepBody(front);
    }
    // Starts the follower once `delay` positions are recorded, even if followerStartTest() has not
    // done so.
    if (posCount >= delay && back != nullptr && !back->moving) back->moving = true;
    if (object().compareTag(tags::Tail) && renderer_ != nullptr) renderer_->sprite = bodySprite(slot);
}

void CrawlerSegment::stepHead(int slot) {
    engine::Vec3 p = object().position();
    // The direction is part of the test, so a head that has just turned back from an edge is not
    // turned again while still beyond it.
    if (((p.x < -sideTurn && left) || (p.x > sideTurn && !left)) && !prot) prot = drop = true;
    if (p.y <= bottomZone && !bottom) {
        bottom = true;
    } else if (p.y >= bottomZoneEnd && bottom) {
        bottom = false;
    }
    if (renderer_ != nullptr) {
        renderer_->flipX = left;
        renderer_->sprite = headSprite(slot);
    }
    const float step = time().fixedDeltaTime() * speed;
    if (drop) {
        // inv marks a drop as begun, so the direction flips and the target row is picked once per
        // drop, not on every step of it.
        if (!inv) {
            inv = true;
            left = !left;
            dropPos = dropTarget(p.y, bottom);
        }
        p = engine::moveTowards(p, {p.x, dropPos, p.z}, step);
        if (p.y < dropPos) centDrop = false;
        // The exact comparison relies on moveTowards() ending on the target itself. Clearing all
        // three flags together allows the next drop.
        if (p.y == dropPos) drop = inv = prot = false;
    }
    ttime += 2;
    p = engine::moveTowards(p, {left ? -sideTarget : sideTarget, p.y, p.z}, step);
    object().setPosition(p);
    // The pause between sounds shrinks as speed grows: at speed 1 the threshold is 300, and with 2
    // added per step it is passed on the 151st.
    if (ttime > (1 / speed) * 300) {
        if (source != nullptr) source->play();
        ttime = 0;
    }
    record();
    if (posCount >= 2) followerStartTest();
}

void CrawlerSegment::stepBody(const CrawlerSegment* front) {
    if (moving && front != nullptr) {
        // This segment's own posCount is its reading place in the front's trail, so the lag stays
        // at the number of positions the front had recorded when this one started. That lag must
        // not exceed updateNum, or the entry has been overwritten.
        object().setPosition(front->trail[static_cast<std::size_t>(posCount % updateNum)]);
        record();
    }
    if (posCount >= 2) followerStartTest();
}

void CrawlerSegment::record() {
    // posCount keeps growing and the remainder picks the slot: with an updateNum of 50, position
    // 53 would overwrite slot 3.
    trail[static_cast<std::size_t>(posCount % updateNum)] = object().position();
    ++posCount;
}

void CrawlerSegment::followerStartTest() {
    CrawlerSegment* back = segment(behind);
    if (back == nullptr || back->moving) return;
    // The entry before the latest one; callers check for posCount >= 2 because a smaller count
    // would give a negative index.
    const engine::Vec3& before = trail[static_cast<std::size_t>((posCount - 2) % updateNum)];
    if (object().position().x >= before.x + 1) back->moving = true;
}

void CrawlerSegment::killMe() {
    // A head in the middle of an ordinary drop cannot be hurt; a segment already shot this
    // frame (still in place until the frame ends) is not scored or replaced twice.
    if ((inv && !centDrop) || object().removed()) return;
    if (GameController* gc = controller()) {
        if (object().compareTag(tags::Tail)) gc->addPoints(tailPoints, true);
        else if (object().compareTag(tags::Head)) gc->addPoints(headPoints, true);
    }
    if (wall != nullptr) {
        engine::Vec3 p = object().position();
        scene().spawn(*wall, {p.x, p.y, 0}, object().transform().rotationZ());
    }
    scene().remove(object());
}

void CrawlerSegment::Dropping() {
    if (prot) return;
    prot = true;
    drop = true;
}

void CrawlerSegment::InvLeft() {
    // Ignored during a drop, which makes its own turn.
    if (!prot) left = !left;
}

GameController* CrawlerSegment::controller() const { return controllerObject.get<GameController>(); }

CrawlerSegment* CrawlerSegment::segment(const engine::ObjectRef& ref) { return ref.get<CrawlerSegment>(); }

const engine::Sprite* CrawlerSegment::headSprite(int slot) const {
    const std::array<const engine::Sprite*, 4> heads{head0, head1, head2, head3};
    // The slot is not range-checked here and must lie between 0 and 3.
    return heads[static_cast<std::size_t>(slot)];
}

const engine::Sprite* CrawlerSegment::bodySprite(int slot) const {
    const std::array<const engine::Sprite*, 4> bodies{body0, body1, body2, body3};
    return bodies[static_cast<std::size_t>(slot)];
}

}  // namespace game
