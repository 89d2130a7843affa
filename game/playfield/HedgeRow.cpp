/*
 * Fills two hedge slots by drawing one x per frame until both hold a hedge, then waits for both to
 * empty; trigger contacts can fill a slot in between.
 */
#include "game/playfield/HedgeRow.h"

#include "engine/Random.h"
#include "engine/scene/Scene.h"
#include "game/playfield/SceneVocabulary.h"

namespace game {

void HedgeRow::update() {
    if (replanting) {
        candidateX = random().range(-rowHalfWidth, rowHalfWidth);
        // A draw too close to the other slot's last x is dropped and the next frame tries again.
        // With secondX at 3, x 3.5 fails and x 4 passes.
        if ((candidateX >= secondX + minApart || candidateX <= secondX - minApart) && !firstHedge) {
            firstHedge = plant(candidateX);
            firstGone = false;
            firstX = candidateX;
        }
        // firstX may have just become candidateX; the distance is then 0, so one draw cannot fill
        // both slots.
        if ((candidateX >= firstX + minApart || candidateX <= firstX - minApart) && !secondHedge) {
            secondHedge = plant(candidateX);
            secondGone = false;
            secondX = candidateX;
        }
    }
    if (firstHedge && secondHedge) {
        replanting = false;
    } else {
        if (!secondHedge) secondGone = true;
        if (!firstHedge) firstGone = true;
        if (secondGone && firstGone) replanting = true;
    }
}

void HedgeRow::onTriggerStay2D(engine::Object& other) {
    if (!other.compareTag(tags::AddWall)) return;
    if (!firstHedge) {
        firstHedge = plant(other.position().x);
    } else if (!secondHedge) {
        secondHedge = plant(other.position().x);
    }
}

engine::ObjectRef HedgeRow::plant(float x) {
    if (wall == nullptr) return {};
    engine::Object& hedge = scene().spawn(*wall, {x, object().position().y, 0}, object().transform().rotationZ());
    return hedge.ref();
}

}  // namespace game
