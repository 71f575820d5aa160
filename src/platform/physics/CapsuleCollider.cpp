/*
 * Stores capsule dimensions as magnitudes, calling shapeChanged() after each write, and derives
 * the local box from them on demand.
 */
#include "platform/physics/CapsuleCollider.h"

#include <algorithm>
#include <cmath>

namespace engine {

void CapsuleCollider::setRadius(float radius) {
  radius_ = std::fabs(radius);
  shapeChanged();
}

void CapsuleCollider::setHeight(float height) {
  height_ = std::fabs(height);
  shapeChanged();
}

void CapsuleCollider::setAxis(CapsuleAxis axis) {
  axis_ = axis;
  shapeChanged();
}

Vec3 CapsuleCollider::localHalfExtents() const {
  // Never shorter than the two hemispheres: height 0.6 with radius 0.5 gives 0.5, not 0.3.
  float half = std::max(height_ * 0.5f, radius_);
  switch (axis_) {
    case CapsuleAxis::X:
      return {half, radius_, radius_};
    case CapsuleAxis::Y:
      return {radius_, half, radius_};
    case CapsuleAxis::Z:
      return {radius_, radius_, half};
  }
  // Reached only when axis_ holds no named enumerator; treated as Y.
  return {radius_, half, radius_};
}

}  // namespace engine
