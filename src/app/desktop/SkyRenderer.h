// The sky behind the world: a gradient from the horizon's warm haze to the
// blue overhead and the sun's disc and glow, shaded per pixel from a view ray
// the vertex stage interpolates (no matrix products or powers per pixel).
#pragma once

#include <epoxy/gl.h>

#include <string>

#include "platform/core/Math.h"

namespace savanna::desktop {

class SkyRenderer {
 public:
  SkyRenderer() = default;
  ~SkyRenderer();
  SkyRenderer(const SkyRenderer&) = delete;
  SkyRenderer& operator=(const SkyRenderer&) = delete;

  bool init(std::string& error);
  // Fills the pixels the world left at the far plane (depth test on, no
  // writes) above the horizon; below it, the view must already hold
  // belowHorizon(), the sky's colour there.
  void draw(engine::Vec3 right, engine::Vec3 up, engine::Vec3 forward, float tanHalfFovY,
            float aspect, engine::Vec3 sunDir, int heightPixels);
  // The sky's colour under the horizon (the haze over the ground's far edge).
  static constexpr float kBelowHorizon[3] = {0.965f * 0.92f, 0.851f * 0.92f, 0.659f * 0.92f};

 private:
  GLuint program_ = 0, vao_ = 0;
  GLint uRight_ = -1, uUp_ = -1, uForward_ = -1, uSun_ = -1, uHorizon_ = -1, uWhole_ = -1,
        uBelow_ = -1;
};

}  // namespace savanna::desktop
