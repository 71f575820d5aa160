/*
 * Copies the main camera's yaw every frame with zero pitch and roll; without a camera the rotation
 * stays.
 */
#include "level/PlayerlookAt.h"

#include "platform/core/Camera.h"
#include "platform/core/Engine.h"

namespace savanna {

void PlayerlookAt::onFrame() {
  engine::Camera* camera = engine::Camera::main(engine());
  if (!camera) return;
  transform().setEulerAngles({0.0f, camera->transform().eulerAngles().y, 0.0f});
}

}  // namespace savanna
