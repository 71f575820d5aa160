// A camera: the view the scene is rendered from. The renderer reads its field
// of view; scripts find the main camera, the active camera whose object is
// tagged "MainCamera".
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace engine {

class Engine;

class Camera : public Component {
 public:
  // The tag that marks the main camera.
  static constexpr const char* kMainCameraTag = "MainCamera";

  // Vertical field of view in degrees; 60 by default.
  [[nodiscard]] float fieldOfView() const { return fieldOfView_; }
  void setFieldOfView(float degrees);

  // Where a point in the camera's own space (z forward, as
  // Transform::inverseTransformPoint gives it; z must be positive) falls on a
  // `width` x `height` screen, in pixels from the bottom-left corner.
  [[nodiscard]] Vec2 viewToScreen(Vec3 view, float width, float height) const;

  // The first active camera on an object tagged "MainCamera", or nullptr.
  // Asked every frame (indicators, the look-at, the renderer): it walks only
  // the engine's cameras, never the whole component list.
  [[nodiscard]] static Camera* main(Engine& engine);

 protected:
  void onAttached() override;
  void onDetached() override;

 private:
  float fieldOfView_ = 60.0f;
};

}  // namespace engine
