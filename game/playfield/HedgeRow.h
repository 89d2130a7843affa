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
    engine::ObjectRef firstHedge;   // the row's two hedge slots; empty once shot away
    engine::ObjectRef secondHedge;
    float candidateX = 0;           // where this frame tries to plant
    float firstX = 0;               // x of the first slot's last hedge
    float secondX = 0;              // x of the second slot's last hedge
    bool secondGone = false;        // the second slot emptied since it was planted
    bool firstGone = false;         // the first slot emptied since it was planted
    bool replanting = true;         // plants at random x until both slots are full

    void update() override;
    void onTriggerStay2D(engine::Object& other) override;

private:
    engine::ObjectRef plant(float x);
};

}  // namespace game
