#pragma once
// Position, rotation about the view axis and scale of an object, relative to its parent.
// World values compose through the parents (2D affine: scale, then rotate, then move).
#include <cstdint>

#include "engine/Math.h"

namespace engine {

class Object;

class Transform {
public:
    explicit Transform(Object& owner) : owner_(owner) {}

    Vec3 localPosition() const { return localPosition_; }
    void setLocalPosition(Vec3 p) {
        localPosition_ = p;
        ++changes_;
    }
    float localRotationZ() const { return localRotationZ_; }  // degrees
    void setLocalRotationZ(float degrees) {
        localRotationZ_ = degrees;
        ++changes_;
    }
    Vec3 localScale() const { return localScale_; }
    void setLocalScale(Vec3 s) {
        localScale_ = s;
        ++changes_;
    }

    Vec3 position() const;                // world
    void setPosition(Vec3 world);         // world
    float rotationZ() const;              // world, degrees
    void setRotationZ(float worldDegrees);
    Vec3 lossyScale() const;              // world scale (product of the chain)

    // Maps a point of this object's local space into world space, and back.
    Vec3 localToWorld(Vec3 local) const;
    Vec3 worldToLocal(Vec3 world) const;

    // Counts every change to any transform made on this thread: a pass that keeps world
    // values for a while compares it to know they are still current.
    static std::uint64_t changes() { return changes_; }

private:
    static inline thread_local std::uint64_t changes_ = 0;
    Object& owner_;
    Vec3 localPosition_{};
    float localRotationZ_ = 0;
    Vec3 localScale_{1, 1, 1};
};

}  // namespace engine
