// A capsule collider: a cylinder with a hemisphere at each end, upright by default.
#pragma once

#include "platform/physics/Collider.h"

namespace engine {

// The local axis a capsule runs along.
enum class CapsuleAxis { X, Y, Z };

class CapsuleCollider : public Collider {
 public:
  CapsuleCollider() : Collider(ColliderShape::Capsule) {}

  // Radius of the hemispheres; 0.5 m by default.
  [[nodiscard]] float radius() const { return radius_; }
  void setRadius(float radius);
  // Total height, end to end (at least twice the radius); 2 m by default.
  [[nodiscard]] float height() const { return height_; }
  void setHeight(float height);
  // Axis of the capsule; Y (upright) by default.
  [[nodiscard]] CapsuleAxis axis() const { return axis_; }
  void setAxis(CapsuleAxis axis);

 protected:
  [[nodiscard]] Vec3 localHalfExtents() const override;

 private:
  float radius_ = 0.5f;
  float height_ = 2.0f;
  CapsuleAxis axis_ = CapsuleAxis::Y;
};

}  // namespace engine
