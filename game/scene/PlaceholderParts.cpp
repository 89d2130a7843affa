#include "game/scene/PlaceholderParts.h"

#include <cmath>
#include <string>
#include <vector>

#include "engine/Clock.h"
#include "engine/Engine.h"
#include "engine/Scene.h"
#include "engine/SpriteRenderer.h"
#include "game/playfield/HeadorTail.h"
#include "game/playfield/RemoveHedge.h"
#include "game/playfield/SceneVocabulary.h"
#include "game/playfield/gameControler.h"

namespace game {
namespace {

gameControler* controllerOf(const engine::Scene& scene) {
    engine::Object* master = scene.find(names::MasterMind);
    return master != nullptr ? master->get<gameControler>() : nullptr;
}

bool overlaps(engine::Vec3 a, engine::Vec2 ha, engine::Vec3 b, engine::Vec2 hb) {
    return std::abs(a.x - b.x) < ha.x + hb.x && std::abs(a.y - b.y) < ha.y + hb.y;
}

}  // namespace

void ShipStandIn::update() {
    if (scene().find(names::TitleClone) != nullptr) scene().remove(object());
}

void DisruptorStandIn::fixedUpdate() {
    const gameControler* gc = controllerOf(scene());
    float now = time().time();
    if ((gc != nullptr && gc->nextLevelorHit) || scene().find(names::ShipClone) == nullptr) {
        if (quietSince_ < 0) quietSince_ = now;
        if (now > quietSince_ + 0.75f) scene().remove(object());
        return;
    }
    quietSince_ = -1;
    age_ += time().fixedDeltaTime();
    if (age_ > lifetime) scene().remove(object());
    engine::Vec3 p = object().position();
    if ((p.x > 10.5f && speed > 0) || (p.x < -10.5f && speed < 0)) speed = -speed;
    p.x += speed * time().fixedDeltaTime();
    object().setPosition(p);
}

void LivesMessageStandIn::start() {
    const gameControler* gc = controllerOf(scene());
    int left = 3 - (gc != nullptr ? gc->hit : 0);
    if (auto* text = object().get<engine::TextRenderer>()) {
        text->text = std::to_string(left) + (left > 1 ? " Lives left" : " Life left");
    }
    engine().startRoutine(*this, run());
}

engine::Task<void> LivesMessageStandIn::run() {
    co_await engine::waitGameSeconds(hold);
    scene().remove(object());
}

void ContinueStandIn::start() { engine().startRoutine(*this, run()); }

engine::Task<void> ContinueStandIn::run() {
    co_await engine::waitGameSeconds(timeout);
    if (gameControler* gc = controllerOf(scene())) gc->GameOv();
    scene().remove(object());
}

void CrawlerContacts::start() { lastPos_ = object().position(); }

void CrawlerContacts::update() {
    engine::Vec3 own = object().position();
    bool moved = (own - lastPos_).sqrMagnitude() >= 1e-10f;
    lastPos_ = own;
    if (!moved || !object().compareTag(tags::Head)) return;
    auto* self = object().get<HeadorTail>();
    if (self == nullptr) return;
    const engine::Object* parent = object().parent();
    const bool nuke = parent != nullptr && parent->name().find(names::RoboNuke) != std::string::npos;
    for (std::string_view tag : {tags::Wall, tags::Head}) {
        scene().findAllWithTag(tag, scratch_);
        for (engine::Object* other : scratch_) {
            if (other == &object() || !overlaps(own, halfSize, other->position(), halfSize)) continue;
            const bool hedge = tag == tags::Wall;
            if (nuke && hedge) {
                if (auto* look = other->get<RemoveHedge>()) look->killMe(2);
            }
            if (!self->inv && std::abs(other->position().y - own.y) <= 0.05f) {
                self->Dropping();
                if (!hedge) {
                    if (auto* front = other->get<HeadorTail>()) front->InvLeft();
                }
            }
        }
    }
}

}  // namespace game
