#include "game/playfield/HedgeRow.h"

#include "engine/Random.h"
#include "engine/scene/Scene.h"
#include "game/playfield/SceneVocabulary.h"

namespace game {

void HedgeRow::update() {
    if (start) {
        rand = random().range(-rowHalfWidth, rowHalfWidth);
        if ((rand >= second + minApart || rand <= second - minApart) && !cubeSpawn) {
            cubeSpawn = plant(rand);
            count2 = false;
            first = rand;
        }
        if ((rand >= first + minApart || rand <= first - minApart) && !cube) {
            cube = plant(rand);
            count = false;
            second = rand;
        }
    }
    if (cubeSpawn && cube) {
        start = false;
    } else {
        if (!cube) count = true;
        if (!cubeSpawn) count2 = true;
        if (count && count2) start = true;
    }
}

void HedgeRow::onTriggerStay2D(engine::Object& other) {
    if (!other.compareTag(tags::AddWall)) return;
    if (!cubeSpawn) {
        cubeSpawn = plant(other.position().x);
    } else if (!cube) {
        cube = plant(other.position().x);
    }
}

engine::ObjectRef HedgeRow::plant(float x) {
    if (wall == nullptr) return {};
    engine::Object& hedge = scene().spawn(*wall, {x, object().position().y, 0}, object().transform().rotationZ());
    return hedge.ref();
}

}  // namespace game
