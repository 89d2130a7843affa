#include "game/combat/PlayerShip.h"

#include <algorithm>

#include "engine/audio/AudioSource.h"
#include "engine/time/Clock.h"
#include "engine/scene/Scene.h"
#include "engine/render/SpriteRenderer.h"
#include "game/playfield/GamePrefs.h"
#include "game/playfield/GameController.h"

namespace game {
namespace {

constexpr float portraitWidth = 11.831f;
constexpr float landscapeWidth = 33.6129f;

}  // namespace

float orientationWidth(engine::Orientation orientation) {
    const bool sideways =
        orientation == engine::Orientation::LandscapeLeft || orientation == engine::Orientation::LandscapeRight;
    return sideways ? landscapeWidth : portraitWidth;
}

engine::Vec2 mapTouch(engine::Vec2 touch, int screenW, int screenH, float width, float height) {
    // A screen of no size (a minimised window) maps every touch to the centre.
    const float nx = screenW > 0 ? 2 * touch.x / static_cast<float>(screenW) - 1 : 0;
    const float ny = screenH > 0 ? 2 * touch.y / static_cast<float>(screenH) - 1 : 0;
    return {width * nx, height * ny};
}

void PlayerShip::start() {
    width = orientationWidth(input().screen().orientation);
    controllerObject = engine::ObjectRef(scene().find(names::MasterMind));
    if (const GameController* gc = controller()) {
        if (const engine::Sprite* look = shipSpriteFor(gc->shipSprite)) {
            if (auto* renderer = object().get<engine::SpriteRenderer>()) renderer->sprite = look;
        }
    }
    playing = true;
    // Anchored at once, so a ship placed under a finger that is already down (a new ship
    // after a hit) moves with the finger instead of jumping to where the finger points.
    setCenter();
    source = object().get<engine::AudioSource>();
    applyMasterVolume(source, prefs());
}

const engine::Sprite* PlayerShip::shipSpriteFor(int index) const {
    // Index 0 is the template's own look; anything outside the table shows it too rather
    // than reading past the table.
    if (index <= 0 || index >= shipCount) return nullptr;
    return ships[static_cast<std::size_t>(index)];
}

void PlayerShip::update() {
    const float now = time().time();
    if ((now > updateTime + removalDelay && !goodToMove) || scene().find(names::TitleClone) != nullptr) {
        scene().remove(object());
    }
    if (!goodToMove) return;
    updateTime = now;
    width = orientationWidth(input().screen().orientation);
    steerByKeys();
    if (input().touchCount() == 0) return;
    const engine::TouchPhase phase = input().getTouch(0).phase;
    if (phase == engine::TouchPhase::Began || mappingChangedSinceAnchor()) setCenter();
    if (phase == engine::TouchPhase::Moved) steer();
}

void PlayerShip::steer() {
    const engine::Vec2 m = mappedTouch0();
    float newY = currentPosition.y + m.y - currentTouch.y;
    float newX = m.x - currentTouch.x + currentPosition.x;
    const bool pinned = newY > maxY || newY < minY || newX > maxX || newX < minX;
    newY = newY > maxY ? maxY : (newY < minY ? minY : newY);
    newX = newX > maxX ? maxX : (newX < minX ? minX : newX);
    object().setPosition({newX, newY, 0});
    // At an edge the drag is anchored again at the pinned ship and the finger, so a finger
    // that ran past the edge moves the ship back as soon as it reverses. Anchoring at the
    // pinned place (not where the ship stood before this move) keeps a fast drag past the
    // edge from throwing the ship back inward.
    if (pinned) setCenter();
}

void PlayerShip::steerByKeys() {
    const engine::Vec2 push = input().steering();
    if (push.x == 0 && push.y == 0) return;
    const float step = keySpeed * time().deltaTime();
    const engine::Vec3 p = object().position();
    const float x = std::clamp(p.x + push.x * step, minX, maxX);
    const float y = std::clamp(p.y + push.y * step, minY, maxY);
    object().setPosition({x, y, 0});
    // A finger held meanwhile drags on from where the keys left the ship.
    setCenter();
}

void PlayerShip::setCenter() {
    currentPosition = object().position().xy();
    if (input().touchCount() == 0) return;
    currentTouch = mappedTouch0();
    const engine::ScreenInfo& screen = input().screen();
    anchorScreen = {static_cast<float>(screen.width), static_cast<float>(screen.height)};
    anchorHalfSize = {width, height};
}

bool PlayerShip::mappingChangedSinceAnchor() const {
    const engine::ScreenInfo& screen = input().screen();
    return static_cast<float>(screen.width) != anchorScreen.x || static_cast<float>(screen.height) != anchorScreen.y ||
           width != anchorHalfSize.x || height != anchorHalfSize.y;
}

engine::Vec2 PlayerShip::mappedTouch0() const {
    const engine::ScreenInfo& screen = input().screen();
    return mapTouch(input().getTouch(0).position, screen.width, screen.height, width, height);
}

void PlayerShip::Hit() {
    if (!playing) return;
    goodToMove = false;
    if (GameController* gc = controller()) gc->shipHit();
    if (source != nullptr) source->play();
    playing = false;
}

GameController* PlayerShip::controller() const { return controllerObject.get<GameController>(); }

}  // namespace game
