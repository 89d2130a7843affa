/*
 * Converts between local and world space by recursing up the parent chain on each call; no world
 * value is cached. The world setters turn their argument into the parent's space and store only
 * the local result, then advance the change counter.
 */
#include "engine/scene/Transform.h"

#include <cmath>
#include <numbers>

#include "engine/scene/Object.h"

namespace engine {
namespace {

constexpr float kDegToRad = std::numbers::pi_v<float> / 180.0f;

Vec3 rotateZ(Vec3 v, float degrees) {
    if (degrees == 0.0f) return v;
    float c = std::cos(degrees * kDegToRad);
    float s = std::sin(degrees * kDegToRad);
    return {v.x * c - v.y * s, v.x * s + v.y * c, v.z};
}

Vec3 scaled(Vec3 v, Vec3 s) { return {v.x * s.x, v.y * s.y, v.z * s.z}; }

}  // namespace

Vec3 Transform::localToWorld(Vec3 local) const {
    Vec3 p = rotateZ(scaled(local, localScale_), localRotationZ_) + localPosition_;
    const Object* parent = owner_.parent();
    return parent != nullptr ? parent->transform().localToWorld(p) : p;
}

Vec3 Transform::worldToLocal(Vec3 world) const {
    const Object* parent = owner_.parent();
    Vec3 p = parent != nullptr ? parent->transform().worldToLocal(world) : world;
    // Undoes localToWorld in reverse order. With position (10, 0), rotation 90 and scale 2, local
    // (1, 0) maps to (10, 2); going back gives (0, 2), then (2, 0), then (1, 0).
    p = rotateZ(p - localPosition_, -localRotationZ_);
    // An axis scaled to 0 has lost its coordinate, so the inverse yields 0 there instead of an
    // infinity or NaN.
    auto safeDiv = [](float a, float b) { return b != 0.0f ? a / b : 0.0f; };
    return {safeDiv(p.x, localScale_.x), safeDiv(p.y, localScale_.y), safeDiv(p.z, localScale_.z)};
}

Vec3 Transform::position() const {
    const Object* parent = owner_.parent();
    return parent != nullptr ? parent->transform().localToWorld(localPosition_) : localPosition_;
}

void Transform::setPosition(Vec3 world) {
    const Object* parent = owner_.parent();
    localPosition_ = parent != nullptr ? parent->transform().worldToLocal(world) : world;
    ++changes_;
}

float Transform::rotationZ() const {
    const Object* parent = owner_.parent();
    return localRotationZ_ + (parent != nullptr ? parent->transform().rotationZ() : 0.0f);
}

void Transform::setRotationZ(float worldDegrees) {
    const Object* parent = owner_.parent();
    localRotationZ_ = worldDegrees - (parent != nullptr ? parent->transform().rotationZ() : 0.0f);
    ++changes_;
}

Vec3 Transform::lossyScale() const {
    const Object* parent = owner_.parent();
    return parent != nullptr ? scaled(localScale_, parent->transform().lossyScale()) : localScale_;
}

}  // namespace engine
