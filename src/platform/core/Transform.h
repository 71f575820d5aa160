// The position, rotation and scale of a scene object, local to its parent.
// World-space accessors walk the parent chain; there is no cached matrix, so a
// change is visible at once everywhere. Points compose the full affine chain
// (each level's scale, then its rotation, then its position), so a
// non-uniformly scaled parent over a rotated child places the child exactly;
// rotation() and lossyScale() are the products of the levels' rotations and
// scales (lossyScale ignores the skew such a chain can make).
#pragma once

#include <cstdint>

#include "platform/core/Math.h"

namespace engine {

class Object;

enum class Space { Self, World };

class Transform {
 public:
  explicit Transform(Object& owner) : owner_(owner) {}
  Transform(const Transform&) = delete;
  Transform& operator=(const Transform&) = delete;

  [[nodiscard]] Object& object() const { return owner_; }
  [[nodiscard]] Transform* parent() const;

  // Local values, relative to the parent.
  [[nodiscard]] Vec3 localPosition() const { return localPosition_; }
  [[nodiscard]] Quat localRotation() const { return localRotation_; }
  [[nodiscard]] Vec3 localScale() const { return localScale_; }
  [[nodiscard]] Vec3 localEulerAngles() const { return localRotation_.euler(); }
  void setLocalPosition(Vec3 p);
  void setLocalRotation(Quat q);
  void setLocalScale(Vec3 s);
  void setLocalEulerAngles(Vec3 e) { setLocalRotation(Quat::fromEuler(e)); }

  // World values.
  [[nodiscard]] Vec3 position() const;
  [[nodiscard]] Quat rotation() const;
  [[nodiscard]] Vec3 lossyScale() const;
  [[nodiscard]] Vec3 eulerAngles() const { return rotation().euler(); }
  void setPosition(Vec3 p);
  void setRotation(Quat q);
  void setEulerAngles(Vec3 e) { setRotation(Quat::fromEuler(e)); }
  void setPositionAndRotation(Vec3 p, Quat q);

  // World-space axes of this transform.
  [[nodiscard]] Vec3 forward() const { return rotation() * Vec3::forward(); }
  [[nodiscard]] Vec3 right() const { return rotation() * Vec3::right(); }
  [[nodiscard]] Vec3 up() const { return rotation() * Vec3::up(); }
  // Turns the object so that its forward is `f` (world space).
  void setForward(Vec3 f) { setRotation(Quat::lookRotation(f)); }

  // Local-to-world matrix: parent's world matrix * this level's TRS.
  [[nodiscard]] Mat4 localToWorldMatrix() const;
  [[nodiscard]] Vec3 transformPoint(Vec3 local) const;
  [[nodiscard]] Vec3 inverseTransformPoint(Vec3 world) const;
  [[nodiscard]] Vec3 transformDirection(Vec3 local) const { return rotation() * local; }
  [[nodiscard]] Vec3 inverseTransformDirection(Vec3 world) const {
    return rotation().inverse() * world;
  }

  void translate(Vec3 delta, Space space = Space::Self);
  void rotate(Vec3 eulerDegrees, Space space = Space::Self);
  void rotateAround(Vec3 point, Vec3 axis, float degrees);
  void lookAt(Vec3 worldTarget, Vec3 worldUp = Vec3::up());

  // Grows on every change of this transform's own values (not its parents'):
  // lets the physics layer notice a teleport.
  [[nodiscard]] uint32_t changeCount() const { return changes_; }

 private:
  // This level alone: local point to parent space, and back (a zero scale
  // axis maps back to 0).
  [[nodiscard]] Vec3 toParent(Vec3 local) const;
  [[nodiscard]] Vec3 fromParent(Vec3 parentPoint) const;

  Object& owner_;
  Vec3 localPosition_{};
  Quat localRotation_{};
  Vec3 localScale_{1, 1, 1};
  uint32_t changes_ = 0;
};

}  // namespace engine
