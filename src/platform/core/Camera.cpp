#include "platform/core/Camera.h"

#include <algorithm>

#include "platform/core/Engine.h"
#include "platform/core/Object.h"

namespace engine {

void Camera::setFieldOfView(float degrees) {
  fieldOfView_ = std::clamp(degrees, 1.0f, 179.0f);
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
