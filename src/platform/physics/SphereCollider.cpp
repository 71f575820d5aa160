/*
 * Stores the radius without its sign (-2 becomes 2), then reports the changed shape.
 */
#include "platform/physics/SphereCollider.h"

#include <cmath>

namespace engine {

void SphereCollider::setRadius(float radius) {
  radius_ = std::fabs(radius);
  shapeChanged();
}

}  // namespace engine
