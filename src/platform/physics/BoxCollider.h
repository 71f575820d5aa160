// A box collider.
#pragma once

#include "platform/physics/Collider.h"

namespace engine {

class BoxCollider : public Collider {
 public:
  BoxCollider() : Collider(ColliderShape::Box) {}

  // Full size along the local axes (before the object's scale); 1 m cube by default.
  [[nodiscard]] Vec3 size() const { return size_; }
  void setSize(Vec3 size);

 protected:
  [[nodiscard]] Vec3 localHalfExtents() const override { return size_ * 0.5f; }

 private:
  Vec3 size_{1, 1, 1};
};

}  // namespace engine
