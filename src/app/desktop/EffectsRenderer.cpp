/*
 * Draws particles as soft round billboards facing the camera and tracers as thin glowing ribbons,
 * all blended over the scene already drawn. Each frame the particles and tracers are sorted into
 * three reused lists, and each non-empty list is uploaded to one shared instance buffer and drawn
 * with a single instanced call. The buffer is refilled between the draws, so each upload must be
 * followed by its own draw before the next. init must succeed before draw is called, and a GL
 * context must be current for both.
 */
#include "app/desktop/EffectsRenderer.h"

#include <algorithm>
#include <cstdint>

namespace savanna::desktop {

using engine::Vec3;

namespace {

// No corner data is uploaded: the two low bits of gl_VertexID give the corner, so vertex 2 becomes
// (0, 1) and then (-1, 1). The 0.5 makes iCentre.w the full width of the quad, not its half.
constexpr const char* kQuadVertex = R"(
layout(location = 0) in vec4 iCentre;  // xyz, size
layout(location = 1) in vec4 iColor;
uniform mat4 uViewProj;
uniform vec3 uRight;
uniform vec3 uUp;
out vec2 vCorner;
out vec4 vColor;
void main() {
  vec2 c = vec2(float(gl_VertexID & 1), float((gl_VertexID >> 1) & 1)) * 2.0 - 1.0;
  vCorner = c;
  vColor = iColor;
  vec3 p = iCentre.xyz + (uRight * c.x + uUp * c.y) * (0.5 * iCentre.w);
  gl_Position = uViewProj * vec4(p, 1.0);
}
)";

// r is the squared distance from the centre, so the square is cut to a disc. Halfway out r is
// 0.25, leaving 75% of the alpha, and it fades to nothing at the rim.
constexpr const char* kQuadFragment = R"(
in vec2 vCorner;
in vec4 vColor;
out vec4 fragColor;
void main() {
  float r = dot(vCorner, vCorner);
  if (r > 1.0) discard;
  float soft = 1.0 - r;
  fragColor = vec4(vColor.rgb, vColor.a * soft);
}
)";

// The ribbon turns about its own axis to face the eye. Looking straight along it the cross product
// vanishes, so a fixed up direction avoids dividing by zero. The width is applied to both sides,
// so the ribbon is 2w across; at distance 100, w is at least 0.25.
constexpr const char* kRibbonVertex = R"(
layout(location = 0) in vec4 iFrom;  // xyz, width
layout(location = 1) in vec4 iTo;    // xyz, alpha
uniform mat4 uViewProj;
uniform vec3 uEye;
out float vAcross;
out float vAlpha;
void main() {
  float along = float(gl_VertexID >> 1);
  float side = float(gl_VertexID & 1) * 2.0 - 1.0;
  vec3 p = mix(iFrom.xyz, iTo.xyz, along);
  vec3 axis = iTo.xyz - iFrom.xyz;
  vec3 across = cross(axis, uEye - p);
  float len = length(across);
  across = len > 1e-5 ? across / len : vec3(0.0, 1.0, 0.0);
  // At least a pixel or so wide at any distance.
  float w = max(iFrom.w, 0.0025 * length(uEye - p));
  vAcross = side;
  vAlpha = iTo.w;
  gl_Position = uViewProj * vec4(p + across * side * w, 1.0);
}
)";

constexpr const char* kRibbonFragment = R"(
in float vAcross;
in float vAlpha;
out vec4 fragColor;
void main() {
  float core = 1.0 - abs(vAcross);
  fragColor = vec4(vec3(1.0, 0.93, 0.7) * (0.6 + 0.6 * core), vAlpha * (0.35 + 0.65 * core));
}
)";

}  // namespace

// Needs the GL context still current, so destroy this before the context.
EffectsRenderer::~EffectsRenderer() {
  glDeleteVertexArrays(1, &quadVao_);
  glDeleteVertexArrays(1, &ribbonVao_);
  glDeleteBuffers(1, &instanceVbo_);
  glDeleteProgram(quadProgram_);
  glDeleteProgram(ribbonProgram_);
}

bool EffectsRenderer::init(std::string& error) {
  quadProgram_ = buildProgram(kQuadVertex, kQuadFragment, error);
  if (!quadProgram_) return false;
  ribbonProgram_ = buildProgram(kRibbonVertex, kRibbonFragment, error);
  if (!ribbonProgram_) return false;
  glGenBuffers(1, &instanceVbo_);
  glGenVertexArrays(1, &quadVao_);
  glGenVertexArrays(1, &ribbonVao_);
  glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
  // Both instance types must stay eight packed floats: location 0 reads bytes 0 to 15, location 1
  // bytes 16 to 31. Each vertex array remembers the buffer bound here, so later refills need no
  // new attribute setup.
  for (GLuint vao : {quadVao_, ribbonVao_}) {
    glBindVertexArray(vao);
    for (GLuint loc = 0; loc < 2; ++loc) {
      glEnableVertexAttribArray(loc);
      glVertexAttribPointer(
          loc, 4, GL_FLOAT, GL_FALSE, 8 * sizeof(float),
          reinterpret_cast<void*>(static_cast<uintptr_t>(loc * 4 * sizeof(float))));
      // Advances once per instance, so all four strip vertices share one record.
      glVertexAttribDivisor(loc, 1);
    }
  }
  glBindVertexArray(0);
  return true;
}

void EffectsRenderer::drawQuads(const std::vector<Quad>& quads, look::FrameStats& stats) {
  if (quads.empty()) return;
  glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(quads.size() * sizeof(Quad)), quads.data(),
               GL_STREAM_DRAW);
  glBindVertexArray(quadVao_);
  glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, static_cast<GLsizei>(quads.size()));
  // A four-vertex strip is two triangles.
  stats.add(look::Pass::Effects, 2.0 * static_cast<double>(quads.size()));
}

void EffectsRenderer::draw(const look::Particles& particles, const Mat4& viewProj, Vec3 eye,
                           Vec3 right, Vec3 up, look::FrameStats& stats) {
  blended_.clear();
  glowing_.clear();
  ribbons_.clear();
  for (const look::Particle& p : particles.particles()) {
    engine::Color c = p.color();
    Quad q{p.position.x, p.position.y, p.position.z, p.size(), c.r, c.g, c.b, c.a};
    (p.glow ? glowing_ : blended_).push_back(q);
  }
  for (const look::Tracer& t : particles.tracers()) {
    // Fades linearly with age: a quarter through its life a tracer has alpha 0.75.
    float alpha = 1.0f - t.age / t.life;
    ribbons_.push_back({t.from.x, t.from.y, t.from.z, t.width, t.to.x, t.to.y, t.to.z, alpha});
  }
  if (blended_.empty() && glowing_.empty() && ribbons_.empty()) return;
  // Far ones first, so near smoke covers far dust.
  std::sort(blended_.begin(), blended_.end(), [&](const Quad& a, const Quad& b) {
    // Squared distance gives the same order as distance and saves the square root.
    auto d = [&](const Quad& q) {
      Vec3 v{q.x - eye.x, q.y - eye.y, q.z - eye.z};
      return v.sqrLength();
    };
    return d(a) > d(b);
  });
  // Depth testing is left as the caller set it, but writes are off so that overlapping transparent
  // quads don't hide one another.
  glDepthMask(GL_FALSE);
  glEnable(GL_BLEND);
  glDisable(GL_CULL_FACE);
  glUseProgram(quadProgram_);
  glUniformMatrix4fv(glGetUniformLocation(quadProgram_, "uViewProj"), 1, GL_FALSE,
                     viewProj.m.data());
  glUniform3f(glGetUniformLocation(quadProgram_, "uRight"), right.x, right.y, right.z);
  glUniform3f(glGetUniformLocation(quadProgram_, "uUp"), up.x, up.y, up.z);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  drawQuads(blended_, stats);
  // Additive blending gives the same sum in any order, which is why the glowing list isn't sorted.
  // The ribbons below use this mode too.
  glBlendFunc(GL_SRC_ALPHA, GL_ONE);
  drawQuads(glowing_, stats);
  if (!ribbons_.empty()) {
    glUseProgram(ribbonProgram_);
    glUniformMatrix4fv(glGetUniformLocation(ribbonProgram_, "uViewProj"), 1, GL_FALSE,
                       viewProj.m.data());
    glUniform3f(glGetUniformLocation(ribbonProgram_, "uEye"), eye.x, eye.y, eye.z);
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(ribbons_.size() * sizeof(Ribbon)),
                 ribbons_.data(), GL_STREAM_DRAW);
    glBindVertexArray(ribbonVao_);
    glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, static_cast<GLsizei>(ribbons_.size()));
    stats.add(look::Pass::Effects, 2.0 * static_cast<double>(ribbons_.size()));
  }
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glDisable(GL_BLEND);
  glDepthMask(GL_TRUE);
  glBindVertexArray(0);
}

}  // namespace savanna::desktop
