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
  // Fills the pixels the world left at the far plane (depth test on, no writes).
  void draw(engine::Vec3 right, engine::Vec3 up, engine::Vec3 forward, float tanHalfFovY,
            float aspect, engine::Vec3 sunDir);

 private:
  GLuint program_ = 0, vao_ = 0;
  GLint uRight_ = -1, uUp_ = -1, uForward_ = -1, uSun_ = -1;
};

}  // namespace savanna::desktop
