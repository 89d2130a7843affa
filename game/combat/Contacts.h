#pragma once
// Contacts between game objects. Each object that can cause an effect carries this with the
// tags it cares about (`worry`, in test order). In every frame in which the object moved it
// tests its rectangle against each object bearing one of those tags and applies the effect
// of the pair: shots damage hedges and kill segments and the disruptor, heads turn at
// hedges and at each other, heads, bodies and the disruptor hit the ship. Every score of
// this game except segment kills is decided here. Objects removed earlier in the frame take
// no further part, as movers or as targets.
#include <string>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/Math.h"
#include "engine/scene/ObjectRef.h"
#include "game/combat/CollisionGeometry.h"

namespace engine {
class Object;
}

namespace game {

class GameController;

class Contacts : public engine::ComponentOf<Contacts> {
public:
    engine::Vec2 size{};      // own half-size, fixed when created
    engine::Vec2 position{};  // own (x, y) this frame
    engine::Vec3 lastPos{};   // own position at the end of the previous frame
    engine::ObjectRef MasterMind;
    // Margin by which a ship's rectangle is shrunk; multiplied by the own scale when created.
    float playerErrorX = 0.8f;
    float playerErrorY = 0.8f;
    std::vector<std::string> worry;  // up to five tags, tested in this order

    void start() override;
    void update() override;

    // One contact pass as the frame runs it: tests and effects when the object moved.
    void pass();

private:
    enum class Kind { Head, Tail, Wall, Shot, Player, Evil, Other };
    static Kind kindOf(const engine::Object& object);
    static Kind kindOf(const std::string& tag);
    static bool pairHasEffect(Kind own, Kind other);

    bool touches(const engine::Object& other, Kind ownKind, Kind otherKind) const;
    void apply(Kind ownKind, engine::Object& other, Kind otherKind);
    void turnAtObstacle(engine::Object& other, Kind otherKind);
    void award(int points, bool sound) const;
    GameController* controller() const;

    std::vector<Kind> worryKinds_;           // `worry` resolved when created
    std::vector<engine::Object*> scratch_;  // objects of one tag; kept to spare allocations
};

}  // namespace game
