#pragma once
// Keeps one hedge row stocked: two hedges at random x at least 1 unit apart, placed again
// only once both are gone. Objects tagged "addWall" that cross the row's trigger plant a
// hedge into an empty slot at their x.
#include "engine/scene/Component.h"
#include "engine/scene/ObjectRef.h"

namespace engine {
class Object;
}

namespace game {

class HedgeRow : public engine::ComponentOf<HedgeRow> {
public:
    static constexpr float rowHalfWidth = 11.82f;  // hedges are placed within ±this
    static constexpr float minApart = 1.0f;        // least distance between the two slots' x

    const engine::Object* wall = nullptr;  // hedge template
    engine::ObjectRef cubeSpawn;
    engine::ObjectRef cube;
    float rand = 0;
    float first = 0;
    float second = 0;
    bool count = false;
    bool count2 = false;
    bool start = true;

    void update() override;
    void onTriggerStay2D(engine::Object& other) override;

private:
    engine::ObjectRef plant(float x);
};

}  // namespace game
