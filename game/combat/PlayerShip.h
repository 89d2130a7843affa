#pragma once
// The player's ship (tag "Player"), steered like a track-ball: a finger dragged anywhere on
// the screen moves the ship by the finger's displacement, mapped from pixels to world
// units, inside the rectangle minX..maxX, minY..maxY. A hit freezes it and removes it
// 0.75 s later; only the first hit of a ship counts.
#include <array>

#include "engine/scene/Component.h"
#include "engine/input/Input.h"
#include "engine/Math.h"
#include "engine/scene/ObjectRef.h"
#include "game/playfield/SceneVocabulary.h"

namespace engine {
class AudioSource;
struct Sprite;
}  // namespace engine

namespace game {

class GameController;

// World half-width the screen width maps to: wider when the device lies on its side.
float orientationWidth(engine::Orientation orientation);

// A touch at pixel `touch` (origin bottom left) of a `screenW` × `screenH` screen, mapped to
// world units: (width · (2·tx/W − 1), height · (2·ty/H − 1)). Positions off the screen map
// the same way, beyond ±width and ±height.
engine::Vec2 mapTouch(engine::Vec2 touch, int screenW, int screenH, float width, float height);

class PlayerShip : public engine::ComponentOf<PlayerShip> {
public:
    static constexpr float removalDelay = 0.75f;  // seconds a hit ship stays in place
    // World units a second the ship moves while a steering key, the d-pad or the stick is
    // held all the way: it crosses its rectangle in about a second, as a steady drag does.
    static constexpr float keySpeed = 20;

    engine::AudioSource* source = nullptr;  // own; played when hit
    float width = 11.831f;
    float height = 21;
    // The ship's zone. At the top it ends at the spawn point's height (−11), which the
    // crawler's bottom zone still reaches (its top row is −11.5), so a ship parked anywhere
    // is in the crawler's way and the first wave, which has no disruptor, always ends. At
    // the bottom it stops a fifth of a unit above the disruptor's floor (−17), so the
    // disruptor's lowest sweep covers the centre of a ship parked there (the disruptor hits
    // only a covered centre, see CombatTemplates); lower, a ship sits where the disruptor
    // can only slip in beside it and the crawler's last row runs into a column of fire
    // (found with bench/balance). At the sides a shot from ±11.2 still
    // reaches a hedge at the row's edge (±11.82) while the ship, 1.2 wide, stays on a 9:16
    // screen (±11.81).
    float maxY = -11;
    float minY = -16.8f;
    float maxX = 11.2f;
    float minX = -11.2f;
    bool goodToMove = true;
    float updateTime = 0;
    engine::Vec2 currentPosition{};
    engine::Vec2 currentTouch{};
    // The pixel-to-world mapping `currentTouch` was taken with. When the screen changes
    // size or turns while a finger is down, the drag is anchored again under the new
    // mapping, so the finger's old anchor is never compared with a position of another scale.
    engine::Vec2 anchorScreen{};
    engine::Vec2 anchorHalfSize{};
    std::array<const engine::Sprite*, shipCount> ships{};  // null entries keep the own sprite
    engine::ObjectRef controllerObject;                    // "MasterMind"
    bool playing = false;

    void start() override;
    void update() override;

    // The ship has been hit: freezes it and tells the controller, once per ship.
    void Hit();
    // Anchors the drag at the current finger and ship positions.
    void setCenter();

    // The sprite of ship `index`, or null (keep the own sprite) for 0, an index outside the
    // table or a missing entry.
    const engine::Sprite* shipSpriteFor(int index) const;

private:
    engine::Vec2 mappedTouch0() const;
    bool mappingChangedSinceAnchor() const;
    void steer();
    void steerByKeys();
    GameController* controller() const;
};

}  // namespace game
