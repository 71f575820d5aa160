#include "platform/core/Camera.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Engine.h"
#include "platform/core/Object.h"

namespace engine {

void Camera::setFieldOfView(float degrees) {
  fieldOfView_ = std::clamp(degrees, 1.0f, 179.0f);
}

Vec2 Camera::viewToScreen(Vec3 view, float width, float height) const {
  const float focal = (height * 0.5f) / std::tan(fieldOfView_ * 0.5f * kDeg2Rad);
  return Vec2{width * 0.5f, height * 0.5f} + Vec2{view.x, view.y} * (focal / view.z);
}

void Camera::onAttached() {
  engine().cameras_.push_back(this);
}

void Camera::onDetached() {
  auto& list = engine().cameras_;
  list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

Camera* Camera::main(Engine& engine) {
  // Tag, activity and doom are read now, so a camera retagged, switched off or
  // marked for destruction answers at once; the list keeps creation order.
  for (Camera* c : engine.cameras_) {
    const Object& o = c->object();
    if (c->isDoomed() || !o.activeInHierarchy() || !o.compareTag(kMainCameraTag)) continue;
    return c;
  }
  return nullptr;
}

}  // namespace engine
