/*
 * Stores a box's size with its signs dropped, then reports the change.
 */
#include "platform/physics/BoxCollider.h"

#include <cmath>

namespace engine {

void BoxCollider::setSize(Vec3 size) {
  size_ = {std::fabs(size.x), std::fabs(size.y), std::fabs(size.z)};
  shapeChanged();
}

}  // namespace engine
