/*
 * Decides what happens when a moving object touches another. Each update runs one pass: a shot is
 * swept along the way from its last position, other movers are tested where they stand, and a pair
 * that touches goes to apply, which damages, removes, turns or scores. Tags are resolved to kinds
 * first, so pairs without an effect are dropped before the scene is searched for targets. start
 * must run before the first pass, since it sets the size, scaled margins, kinds and starting
 * position that the pass relies on.
 */
#include "game/combat/Contacts.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/scene/Scene.h"
#include "engine/render/SpriteRenderer.h"
#include "game/combat/PlayerShip.h"
#include "game/playfield/CrawlerSegment.h"
#include "game/playfield/RemoveHedge.h"
#include "game/playfield/SceneVocabulary.h"
#include "game/playfield/GameController.h"

namespace game {
namespace {

constexpr int hedgePoints = 50;
constexpr int disruptorPoints = 300;
constexpr int nukeHedgeHits = 2;  // a RoboNuke head wears a hedge down at once
constexpr float movedEpsilon = 1e-10f;
// Fractions of a frame's climb closer than this count as one point of the way.
constexpr float samePoint = 1e-5f;

}  // namespace

// The absolute value keeps the half-size positive for a sprite mirrored by a negative scale.
engine::Vec2 halfSizeOf(const engine::Object& object) {
    const auto* renderer = object.get<engine::SpriteRenderer>();
    if (renderer == nullptr || renderer->sprite == nullptr) return {};
    engine::Vec2 size = renderer->sprite->worldSize();
    engine::Vec3 scale = object.transform().localScale();
    return {std::abs(scale.x) * size.x * 0.5f, std::abs(scale.y) * size.y * 0.5f};
}

void Contacts::start() {
    controllerObject = engine::ObjectRef(scene().find(names::MasterMind));
    ownHalfSize = halfSizeOf(object());
    engine::Vec3 scale = object().transform().localScale();
    // Scaled in place, so a second run of start would scale the margins again.
    shipMarginX *= scale.x;
    shipMarginY *= scale.y;
    // Without this the first pass would take the distance from the origin as movement, and a shot
    // would sweep all of it.
    lastPosition = object().position();
    watchedKinds_.clear();
    // Entry i belongs to watchedTags[i]; tags changed after this point would no longer match their
    // kinds.
    for (const std::string& tag : watchedTags) watchedKinds_.push_back(kindOf(tag));
}

void Contacts::update() { pass(); }

void Contacts::pass() {
    const engine::Vec3 own = object().position();
    const engine::Vec2 from = lastPosition.xy();
    ownPosition = own.xy();
    const bool moved = (own - lastPosition).sqrMagnitude() >= movedEpsilon;
    // Something already removed this frame (a shot used up, a disruptor shot down) is gone
    // for the player, though it stays findable until the frame ends; letting it act or be
    // hit again would score one contact twice.
    if (moved && !object().removed()) {
        const Kind ownKind = kindOf(object());
        if (ownKind == Kind::Shot) {
            testAlongWay(from);
        } else {
            testWhereLeft(ownKind);
        }
    }
    // Stored even when the move was too small to test, so tiny drifts do not add up to one.
    lastPosition = own;
}

void Contacts::testWhereLeft(Kind ownKind) {
    for (std::size_t i = 0; i < watchedKinds_.size(); ++i) {
        const Kind otherKind = watchedKinds_[i];
        // Pairs without an effect need no test.
        if (!pairHasEffect(ownKind, otherKind)) continue;
        scene().findAllWithTag(watchedTags[i], tagged_);
        for (engine::Object* other : tagged_) {
            if (other == &object() || other->removed()) continue;
            if (touches(*other, ownKind, otherKind)) apply(ownKind, *other, otherKind);
        }
    }
}

void Contacts::testAlongWay(engine::Vec2 from) {
    const Rect start = Rect::around(from, ownHalfSize);
    const engine::Vec2 travel{ownPosition.x - from.x, ownPosition.y - from.y};
    // The box the whole way covers: a target outside it cannot be met and needs no sweep.
    const Rect way{std::min(start.left, start.left + travel.x), std::max(start.right, start.right + travel.x),
                   std::min(start.bottom, start.bottom + travel.y), std::max(start.top, start.top + travel.y)};
    met_.clear();
    float first = 1;
    for (std::size_t i = 0; i < watchedKinds_.size(); ++i) {
        const Kind otherKind = watchedKinds_[i];
        if (!pairHasEffect(Kind::Shot, otherKind)) continue;
        scene().findAllWithTag(watchedTags[i], tagged_);
        for (engine::Object* other : tagged_) {
            if (other == &object() || other->removed()) continue;
            const Rect target = Rect::around(other->position().xy(), halfSizeOf(*other));
            if (!way.overlaps(target)) continue;
            const std::optional<float> along = firstContactAlong(start, travel, target);
            if (!along) continue;
            // Only collected here, because a target found later in the list may be met earlier on
            // the way. With targets at 0.8 and then 0.3 of the climb, first ends at 0.3 and only
            // the second is hit.
            met_.push_back({other, otherKind, *along});
            first = std::min(first, *along);
        }
    }
    // Targets side by side at one height are met at the same point and all take the hit.
    for (const Met& m : met_) {
        if (m.along <= first + samePoint && !m.target->removed()) apply(Kind::Shot, *m.target, m.kind);
    }
}

bool Contacts::touches(const engine::Object& other, Kind ownKind, Kind otherKind) const {
    return contact(ownPosition, ownHalfSize, ownKind == Kind::Player, other.position().xy(), halfSizeOf(other),
                   otherKind == Kind::Player, {shipMarginX, shipMarginY});
}

void Contacts::apply(Kind ownKind, engine::Object& other, Kind otherKind) {
    // Comes before the switch because heads, bodies and the disruptor treat the ship alike: it is
    // hit, and the mover stays.
    if (otherKind == Kind::Player) {
        if (auto* ship = other.get<PlayerShip>()) ship->Hit();
        return;
    }
    switch (ownKind) {
        case Kind::Head:
            turnAtObstacle(other, otherKind);
            break;
        case Kind::Shot:
            if (otherKind == Kind::Wall) {
                // Paid for each shot that hits, whether or not the hedge is used up.
                award(hedgePoints, false);
                if (auto* hedge = other.get<RemoveHedge>()) hedge->killMe(1);
            } else if (otherKind == Kind::Evil) {
                award(disruptorPoints, true);
                scene().remove(other);
            } else if (auto* segment = other.get<CrawlerSegment>()) {
                segment->killMe();  // scores there, unless the head is mid-drop
            }
            scene().remove(object());
            break;
        // Only a shot gets here, the ship having returned above. The shot's own pass can meet the
        // same pair; whichever pass comes first removes both.
        case Kind::Evil:
            award(disruptorPoints, true);
            scene().remove(other);
            scene().remove(object());
            break;
        default:
            break;
    }
}

void Contacts::turnAtObstacle(engine::Object& other, Kind otherKind) {
    auto* self = object().get<CrawlerSegment>();
    const engine::Object* parent = object().parent();
    // Placed ahead of the row test and the inv check below, so this wear applies even when the
    // head does not turn.
    if (otherKind == Kind::Wall && parent != nullptr && parent->name().find(names::RoboNuke) != std::string::npos) {
        if (auto* hedge = other.get<RemoveHedge>()) hedge->killMe(nukeHedgeHits);
    }
    // An obstacle turns the head only in its own row: with the head at y = -3, one at -3.04 counts
    // and one at -3.06 does not.
    if (self == nullptr || self->inv || !MargineOfError(other.position().y, ownPosition.y)) return;
    self->Dropping();
    if (otherKind == Kind::Head) {
        if (auto* head = other.get<CrawlerSegment>()) head->InvLeft();
    }
}

void Contacts::award(int points, bool sound) const {
    if (GameController* gc = controller()) gc->addPoints(points, sound);
}

GameController* Contacts::controller() const { return controllerObject.get<GameController>(); }

Contacts::Kind Contacts::kindOf(const engine::Object& object) { return kindOf(object.tag()); }

Contacts::Kind Contacts::kindOf(const std::string& tag) {
    if (tag == tags::Head) return Kind::Head;
    if (tag == tags::Tail) return Kind::Tail;
    if (tag == tags::Wall) return Kind::Wall;
    if (tag == tags::Shot) return Kind::Shot;
    if (tag == tags::Player) return Kind::Player;
    if (tag == tags::Evil) return Kind::Evil;
    return Kind::Other;
}

// Shots against segments appear only on the shot's side, while shot and disruptor are listed both
// ways. An object with any other tag, the ship included, causes nothing by moving.
bool Contacts::pairHasEffect(Kind own, Kind other) {
    switch (own) {
        case Kind::Head:
            return other == Kind::Wall || other == Kind::Head || other == Kind::Player;
        case Kind::Tail:
            return other == Kind::Player;
        case Kind::Shot:
            return other == Kind::Wall || other == Kind::Head || other == Kind::Tail || other == Kind::Evil;
        case Kind::Evil:
            return other == Kind::Shot || other == Kind::Player;
        default:
            return false;
    }
}

}  // namespace game
