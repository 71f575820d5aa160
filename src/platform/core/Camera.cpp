#include "platform/core/Camera.h"

#include <algorithm>

#include "platform/core/Engine.h"

namespace engine {

void Camera::setFieldOfView(float degrees) {
  fieldOfView_ = std::clamp(degrees, 1.0f, 179.0f);
}

Camera* Camera::main(Engine& engine) {
  for (Camera* c : engine.findObjectsOfType<Camera>()) {
    if (c->object().compareTag(kMainCameraTag)) return c;
  }
  return nullptr;
}

}  // namespace engine
