// A sphere collider.
#pragma once

#include "platform/physics/Collider.h"

namespace engine {

class SphereCollider : public Collider {
 public:
  SphereCollider() : Collider(ColliderShape::Sphere) {}

  // Radius before the object's scale (the largest scale axis applies); 0.5 m by default.
  [[nodiscard]] float radius() const { return radius_; }
  void setRadius(float radius);

 protected:
  [[nodiscard]] Vec3 localHalfExtents() const override { return {radius_, radius_, radius_}; }

 private:
  float radius_ = 0.5f;
};

}  // namespace engine
