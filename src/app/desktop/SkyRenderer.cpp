#include "app/desktop/SkyRenderer.h"

#include <algorithm>

#include "app/desktop/Gl.h"

namespace savanna::desktop {

namespace {

// The view ray is linear across the screen for a perspective camera, so the
// three corners' rays interpolate exactly; only its length needs a per-pixel fix.
constexpr const char* kVertex = R"(
uniform vec3 uRight;
uniform vec3 uUp;
uniform vec3 uForward;
uniform vec2 uHorizon;  // the lowest sky's height at the screen's left and right edges
uniform bool uWhole;    // the screen-filling triangle instead
out vec3 vRay;
void main() {
  vec2 p;
  if (uWhole) {
    p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0;
  } else {
    // A strip from the horizon to the top of the screen.
    p.x = (gl_VertexID & 1) == 1 ? 1.0 : -1.0;
    p.y = gl_VertexID >= 2 ? 1.0 : ((gl_VertexID & 1) == 1 ? uHorizon.y : uHorizon.x);
  }
  vRay = uForward + p.x * uRight + p.y * uUp;
  gl_Position = vec4(p, 0.9999, 1.0);
}
)";

constexpr const char* kFragment = R"(
in vec3 vRay;
uniform vec3 uSunDir;
uniform vec3 uBelow;
out vec4 fragColor;
void main() {
  vec3 dir = vRay * inversesqrt(dot(vRay, vRay));
  float up = clamp(dir.y, 0.0, 1.0);
  vec3 horizon = vec3(0.965, 0.851, 0.659);
  vec3 zenith = vec3(0.435, 0.639, 0.847);
  // up * (2 - up) rises quickly off the horizon, close to up^0.6.
  vec3 c = mix(horizon, zenith, up * (2.0 - up));
  if (dir.y < 0.0) c = uBelow;
  float s = max(dot(dir, uSunDir), 0.0);
  c = mix(c, vec3(1.0, 0.97, 0.88), smoothstep(0.9990, 0.9995, s));
  float g = s * s;
  g *= g;
  g *= g;
  g *= g;
  g *= g;
  g *= g;  // s^64
  c += vec3(1.0, 0.85, 0.6) * g * 0.25;
  fragColor = vec4(c, 1.0);
}
)";

}  // namespace

SkyRenderer::~SkyRenderer() {
  glDeleteVertexArrays(1, &vao_);
  glDeleteProgram(program_);
}

bool SkyRenderer::init(std::string& error) {
  program_ = buildProgram(kVertex, kFragment, error);
  if (!program_) return false;
  uRight_ = glGetUniformLocation(program_, "uRight");
  uUp_ = glGetUniformLocation(program_, "uUp");
  uForward_ = glGetUniformLocation(program_, "uForward");
  uSun_ = glGetUniformLocation(program_, "uSunDir");
  uHorizon_ = glGetUniformLocation(program_, "uHorizon");
  uWhole_ = glGetUniformLocation(program_, "uWhole");
  uBelow_ = glGetUniformLocation(program_, "uBelow");
  glGenVertexArrays(1, &vao_);
  return true;
}

void SkyRenderer::draw(engine::Vec3 r, engine::Vec3 u, engine::Vec3 f, float tanY, float aspect,
                       engine::Vec3 sun, int heightPixels) {
  glUseProgram(program_);
  const float tx = tanY * aspect;
  glUniform3f(uRight_, r.x * tx, r.y * tx, r.z * tx);
  glUniform3f(uUp_, u.x * tanY, u.y * tanY, u.z * tanY);
  glUniform3f(uForward_, f.x, f.y, f.z);
  glUniform3f(uSun_, sun.x, sun.y, sun.z);
  glUniform3fv(uBelow_, 1, kBelowHorizon);
  // The screen-filling triangle is not wound to the world's front faces.
  const GLboolean culling = glIsEnabled(GL_CULL_FACE);
  glDisable(GL_CULL_FACE);
  glDepthMask(GL_FALSE);
  glBindVertexArray(vao_);
  // Below the horizon the sky is one colour, the one the view was cleared
  // to: only the part above it is drawn, so the ground's pixels are not
  // tested again. Where the screen's up is not the world's (the camera looking
  // straight down or rolled on its side) the whole screen is.
  const float upY = u.y * tanY, rightY = r.y * tx;
  if (upY > 1e-3f) {
    // The ray's height is f.y + x·rightY + y·upY; zero on the horizon, drawn
    // from two pixels below it.
    const float margin = 4.0f / static_cast<float>(std::max(1, heightPixels));
    glUniform1i(uWhole_, 0);
    glUniform2f(uHorizon_, -(f.y - rightY) / upY - margin, -(f.y + rightY) / upY - margin);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
  } else {
    glUniform1i(uWhole_, 1);
    glDrawArrays(GL_TRIANGLES, 0, 3);
  }
  glDepthMask(GL_TRUE);
  if (culling) glEnable(GL_CULL_FACE);
}

}  // namespace savanna::desktop
