// Draws the simulated effects: particles as camera-facing soft quads (dust
// and smoke blended over the world, flashes and fire added to it) and tracers
// as thin bright ribbons turned toward the eye, all instanced.
#pragma once

#include <epoxy/gl.h>

#include <string>
#include <vector>

#include "app/desktop/Gl.h"
#include "app/look/FrameStats.h"
#include "app/look/Particles.h"

namespace savanna::desktop {

class EffectsRenderer {
 public:
  EffectsRenderer() = default;
  ~EffectsRenderer();
  EffectsRenderer(const EffectsRenderer&) = delete;
  EffectsRenderer& operator=(const EffectsRenderer&) = delete;

  bool init(std::string& error);
  // After the opaque world and the sky: depth test on, no depth writes.
  void draw(const look::Particles& particles, const Mat4& viewProj, engine::Vec3 eye,
            engine::Vec3 camRight, engine::Vec3 camUp, look::FrameStats& stats);

 private:
  struct Quad {
    float x, y, z, size;
    float r, g, b, a;
  };
  struct Ribbon {
    float fx, fy, fz, width;
    float tx, ty, tz, alpha;
  };
  void drawQuads(const std::vector<Quad>& quads, look::FrameStats& stats);

  GLuint quadProgram_ = 0, ribbonProgram_ = 0;
  GLuint quadVao_ = 0, ribbonVao_ = 0, instanceVbo_ = 0;
  std::vector<Quad> blended_, glowing_;
  std::vector<Ribbon> ribbons_;
};

}  // namespace savanna::desktop
