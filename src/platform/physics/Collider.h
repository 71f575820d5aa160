// The base of every collider: a shape on a scene object that takes part in
// contacts and queries.
//
// A collider on an object without a Rigidbody is static: it stays where its
// object is and follows it when a script moves the object. A collider on an
// object with a Rigidbody is part of that body (several colliders on one body
// form a compound). Trigger colliders never push anything; they only report
// who enters and leaves them (ContactListener). The object's layer decides
// what the collider collides with (PhysicsWorld's layer matrix) and which
// queries see it.
#pragma once

#include <cstdint>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/physics/PhysicsMaterial.h"

namespace engine {

class BulletBody;
class Rigidbody;

// An axis-aligned box in world space.
struct Bounds {
  Vec3 center;
  Vec3 extents;  // half the size
  [[nodiscard]] Vec3 size() const { return extents * 2.0f; }
  [[nodiscard]] Vec3 min() const { return center - extents; }
  [[nodiscard]] Vec3 max() const { return center + extents; }
};

enum class ColliderShape { Box, Sphere, Capsule, Heightfield, Mesh };

class Collider : public Component {
 public:
  // The kind of shape (fixed by the subclass).
  [[nodiscard]] ColliderShape shape() const { return shape_; }

  // A trigger reports overlaps and pushes nothing.
  [[nodiscard]] bool isTrigger() const { return trigger_; }
  void setTrigger(bool trigger);

  // Friction and bounce; takes effect at once.
  [[nodiscard]] const PhysicsMaterial& material() const { return material_; }
  void setMaterial(const PhysicsMaterial& material);
  // Sets both sliding frictions, keeping the rest of the material.
  void setFriction(float dynamicFriction, float staticFriction);

  // Centre of the shape in the object's local space.
  [[nodiscard]] Vec3 center() const { return center_; }
  void setCenter(Vec3 center);

  // A disabled collider is out of the world until enabled again.
  [[nodiscard]] bool enabled() const { return enabled_; }
  void setEnabled(bool enabled);

  // The world-space box around the shape, for the object's current transform.
  [[nodiscard]] Bounds bounds() const;
  // The Rigidbody this collider is part of, or nullptr for a static collider.
  [[nodiscard]] Rigidbody* attachedRigidbody() const;

 protected:
  explicit Collider(ColliderShape shape) : shape_(shape) {}
  // Half-size of the unscaled shape around its middle, in local axes.
  [[nodiscard]] virtual Vec3 localHalfExtents() const = 0;
  // Where the shape's middle sits relative to center() (a heightfield's grid
  // starts at the origin, so its middle is off it).
  [[nodiscard]] virtual Vec3 localMiddle() const { return {}; }
  // Geometry changed: the world rebuilds the collider before its next use.
  void shapeChanged();
  // The Bullet object carrying this collider, built now if it is due (nullptr
  // when the collider cannot be built).
  [[nodiscard]] BulletBody* builtBody() const;
  void onAttached() override;
  void onDetached() override;

 private:
  friend class BulletBody;
  friend class BulletScene;

  ColliderShape shape_;
  bool trigger_ = false;
  bool enabled_ = true;
  Vec3 center_{};
  PhysicsMaterial material_{};
  BulletBody* body_ = nullptr;  // the Bullet object carrying this collider, once built
  uint32_t serial_ = 0;         // identity in contact pairs, stable across rebuilds
};

}  // namespace engine
