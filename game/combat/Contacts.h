#pragma once
// Contacts between game objects. Each object that can cause an effect carries this with the
// tags it cares about (`watchedTags`, in test order). In every frame in which the object
// moved it tests its rectangle against each object bearing one of those tags and applies
// the effect of the pair: shots damage hedges and kill segments and the disruptor, heads
// turn at hedges and at each other, heads, bodies and the disruptor hit the ship. Every
// score of this game except segment kills is decided here. Objects removed earlier in the
// frame take no further part, as movers or as targets.
//
// A shot is tested along the whole way it climbed in the frame, not only where the frame
// left it: it climbs 2 units a frame at 30 fps and 0.42 at 144, so an end-only test would
// let it pass through targets at low rates and meet them at other heights by rate. What it
// meets first on the way takes the hit (with anything else it meets at that same point),
// so the same shot hits the same target at every frame rate.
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
    engine::Vec2 ownHalfSize{};     // fixed when created
    engine::Vec2 ownPosition{};     // own (x, y) this frame
    engine::Vec3 lastPosition{};    // own position at the end of the previous frame
    engine::ObjectRef controllerObject;  // "MasterMind"
    // Margin by which a ship's rectangle is shrunk; multiplied by the own scale when created.
    float shipMarginX = 0.8f;
    float shipMarginY = 0.8f;
    std::vector<std::string> watchedTags;  // up to five tags, tested in this order

    void start() override;
    void update() override;

    // One contact pass as the frame runs it: tests and effects when the object moved.
    void pass();

private:
    enum class Kind { Head, Tail, Wall, Shot, Player, Evil, Other };
    static Kind kindOf(const engine::Object& object);
    static Kind kindOf(const std::string& tag);
    static bool pairHasEffect(Kind own, Kind other);

    void testWhereLeft(Kind ownKind);
    void testAlongWay(engine::Vec2 from);
    bool touches(const engine::Object& other, Kind ownKind, Kind otherKind) const;
    void apply(Kind ownKind, engine::Object& other, Kind otherKind);
    void turnAtObstacle(engine::Object& other, Kind otherKind);
    void award(int points, bool sound) const;
    GameController* controller() const;

    // A target met on a shot's way: at which fraction of the frame's climb.
    struct Met {
        engine::Object* target;
        Kind kind;
        float along;
    };

    std::vector<Kind> watchedKinds_;        // `watchedTags` resolved when created
    std::vector<engine::Object*> tagged_;  // objects of one tag; kept to spare allocations
    std::vector<Met> met_;                 // a shot's targets of one frame; kept likewise
};

}  // namespace game
