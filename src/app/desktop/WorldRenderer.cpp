#include "app/desktop/WorldRenderer.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <unordered_set>

#include "app/desktop/EffectsRenderer.h"
#include "app/desktop/SkyRenderer.h"
#include "app/desktop/TerrainRenderer.h"
#include "platform/anim/Animator.h"
#include "platform/core/Camera.h"
#include "platform/core/Engine.h"
#include "platform/core/Object.h"
#include "platform/core/ViewOccluder.h"
#include "platform/kits/creature/Creature.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/CharacterController.h"
#include "platform/physics/Collider.h"
#include "platform/physics/HeightfieldCollider.h"
#include "platform/physics/Rigidbody.h"
#include "scenes/Appearance.h"

namespace savanna::desktop {

using engine::Color;
using engine::Quat;
using engine::Vec3;

namespace {

// One vertex stage for every mesh program; the variants differ by defines.
// Faces are flat, so their light is worked out here, once per face (the
// face's last corner carries its normal and the light is read flat across
// it); only the shadow and the water's ripples are looked up per pixel.
constexpr const char* kMeshVertex = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aColor;
layout(location = 7) in vec3 aNormal;
layout(location = 2) in vec4 iM0;
layout(location = 3) in vec4 iM1;
layout(location = 4) in vec4 iM2;
layout(location = 5) in vec4 iM3;
layout(location = 6) in vec4 iTint;
uniform mat4 uViewProj;
uniform mat4 uLightViewProj;
uniform float uTime;
uniform vec3 uEye;
uniform vec3 uSunDir;
uniform vec3 uSunColor;
uniform vec3 uSkyColor;
uniform vec2 uFog;
out vec3 vWorld;
COLOR_QUALIFIER out vec4 vColor;
out vec3 vShadow;
out float vFog;
flat out vec3 vSun;      // the sun's light on this face, before its shadow
flat out vec3 vAmbient;  // the sky's and the bounce's
void main() {
  mat4 m = mat4(iM0, iM1, iM2, iM3);
  vec4 w = m * vec4(aPos, 1.0);
#ifdef GRASS
  // Blades bend with the wind, more toward their tips.
  float h = aPos.y;
  w.x += sin(uTime * 1.9 + w.x * 0.8 + w.z * 0.5) * 0.09 * h;
  w.z += cos(uTime * 1.4 + w.z * 0.7) * 0.06 * h;
#endif
  gl_Position = uViewProj * w;
#ifndef DEPTH
  vWorld = w.xyz;
  vColor = vec4(aColor, 1.0) * iTint;
#if SHADOW_TAPS > 0
  vShadow = (uLightViewProj * w).xyz * 0.5 + 0.5;
#else
  vShadow = vec3(0.0);
#endif
  vec3 toEye = uEye - w.xyz;
  float f = clamp((length(toEye) - uFog.x) / (uFog.y - uFog.x), 0.0, 1.0);
  vFog = f * f;
  // The normal through the model's inverse transpose (its cofactors, up to scale).
  mat3 a = mat3(m);
  vec3 n = normalize(cross(a[1], a[2]) * aNormal.x + cross(a[2], a[0]) * aNormal.y +
                     cross(a[0], a[1]) * aNormal.z);
  // Lit on the side the eye sees.
  if (dot(n, toEye) < 0.0) n = -n;
#ifdef GRASS
  // Blades catch the light as the tuft does, not as each thin face would.
  n = normalize(n * 0.35 + vec3(0.0, 1.0, 0.0));
#endif
  vSun = uSunColor * (max(dot(n, uSunDir), 0.0) * 0.8);
  vAmbient = uSkyColor * ((0.5 + 0.5 * n.y) * 0.35) + vec3(0.18);
#endif
}
)";

// Outside the shadow map the texture's border (the far depth) leaves the
// ground lit.
constexpr const char* kMeshFragment = R"(
in vec3 vWorld;
COLOR_QUALIFIER in vec4 vColor;
in vec3 vShadow;
in float vFog;
flat in vec3 vSun;
flat in vec3 vAmbient;
uniform vec3 uEye;
uniform vec3 uSunDir;
uniform vec3 uSunColor;
uniform vec3 uFogColor;
uniform float uTime;
uniform sampler2DShadow uShadowMap;
uniform vec2 uShadowTexel;
out vec4 fragColor;
float sunlight() {
#if SHADOW_TAPS == 0
  return 1.0;
#else
  vec3 s = vec3(vShadow.xy, min(vShadow.z - 0.0012, 1.0));
#if SHADOW_TAPS == 1
  // One filtered tap, moved up to a texel by a fixed pattern over the screen,
  // so the edge of a shadow dithers across a texel instead of stepping.
  vec2 j = fract(vec2(52.9829189, 41.3177357) *
                 fract(dot(gl_FragCoord.xy, vec2(0.06711056, 0.00583715)))) - 0.5;
  return texture(uShadowMap, vec3(s.xy + j * uShadowTexel * 1.5, s.z));
#else
  // Four bilinear compares a texel apart: a soft edge about three texels wide.
  vec2 o = uShadowTexel * 0.75;
  return 0.25 * (texture(uShadowMap, vec3(s.xy + vec2(-o.x, -o.y), s.z)) +
                 texture(uShadowMap, vec3(s.xy + vec2(o.x, -o.y), s.z)) +
                 texture(uShadowMap, vec3(s.xy + vec2(-o.x, o.y), s.z)) +
                 texture(uShadowMap, vec3(s.xy + vec2(o.x, o.y), s.z)));
#endif
#endif
}
void main() {
#if !defined(UNLIT) && !defined(WATER)
  // A part drawn see-through (a canopy over the view) leaves out that share of
  // its pixels, spread evenly over the screen.
  if (vColor.a < 0.99 &&
      fract(52.9829189 * fract(dot(gl_FragCoord.xy, vec2(0.06711056, 0.00583715)))) > vColor.a)
    discard;
#endif
  vec3 c = vColor.rgb;
#if defined(WATER)
  // Small moving ripples tilt the surface; the sky shows more at grazing angles.
  vec3 n = normalize(vec3(sin(vWorld.x * 1.7 + uTime * 1.3) * 0.05 +
                              sin(vWorld.z * 2.3 + uTime * 0.9) * 0.04,
                          1.0, cos(vWorld.z * 1.9 + uTime * 1.1) * 0.05));
  vec3 v = normalize(uEye - vWorld);
  float f = 1.0 - max(v.y, 0.0);
  f *= f;
  float lit = sunlight();
  c = mix(c * (0.55 + 0.45 * lit), vec3(0.80, 0.82, 0.80), 0.10 + 0.38 * f);
  float spec = max(dot(reflect(-uSunDir, n), v), 0.0);
  spec *= spec;
  spec *= spec;
  spec *= spec;
  spec *= spec;
  spec *= spec;
  c += uSunColor * spec * 0.7 * lit;
#elif !defined(UNLIT)
  c *= vAmbient + vSun * sunlight();
#endif
  fragColor = vec4(mix(c, uFogColor, vFog), vColor.a);
}
)";

constexpr const char* kDepthFragment = R"(
void main() {}
)";

// The view's depths start here: the UI's nearer ones mark what it hides.
constexpr double kWorldDepthNear = 0.25;

// Depth offsets: casters pushed back in the shadow map; water and shore rims
// just above the ground, blob shadows and scorch marks above those.
constexpr float kShadowOffset[2] = {1.5f, 3.0f};
constexpr float kShoreOffset[2] = {-1, -1};
constexpr float kMarkOffset[2] = {-2, -2};

// Meshes are wound so their front faces turn this way toward the eye.
constexpr GLenum kFrontFace = GL_CW;

const Vec3 kSunDir = Vec3{-0.45f, 0.62f, 0.35f}.normalized();
const Color kFog = hexColor(0xF2D7AA);

float hashNoise(int x, int z) {
  uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(z) * 668265263u;
  h = (h ^ (h >> 13)) * 1274126177u;
  return static_cast<float>(h & 0xFFFF) / 65535.0f;
}

void pushVertex(std::vector<float>& v, Vec3 p, Color c = Color::white()) {
  v.insert(v.end(), {p.x, p.y, p.z, c.r, c.g, c.b});
}

// Unit cube centred on the origin.
void boxGeometry(std::vector<float>& v, std::vector<uint32_t>& idx) {
  for (int face = 0; face < 6; ++face) {
    int axis = face / 2;
    float sign = face % 2 ? -0.5f : 0.5f;
    uint32_t base = static_cast<uint32_t>(v.size() / 6);
    for (int k = 0; k < 4; ++k) {
      float a = (k == 1 || k == 2) ? 0.5f : -0.5f, b = k >= 2 ? 0.5f : -0.5f;
      Vec3 p;
      if (axis == 0) p = {sign, a, b};
      if (axis == 1) p = {a, sign, b};
      if (axis == 2) p = {a, b, sign};
      pushVertex(v, p);
    }
    idx.insert(idx.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
  }
}

// A prism or cone of `sides` around y, from y = 0 to 1, radius 0.5 (top radius `top`).
void cylinderGeometry(std::vector<float>& v, std::vector<uint32_t>& idx, int sides, float top) {
  for (int i = 0; i < sides; ++i) {
    float a0 = 2 * engine::kPi * static_cast<float>(i) / static_cast<float>(sides);
    float a1 = 2 * engine::kPi * static_cast<float>(i + 1) / static_cast<float>(sides);
    Vec3 b0{0.5f * std::cos(a0), 0, 0.5f * std::sin(a0)},
        b1{0.5f * std::cos(a1), 0, 0.5f * std::sin(a1)};
    Vec3 t0{b0.x * top * 2, 1, b0.z * top * 2}, t1{b1.x * top * 2, 1, b1.z * top * 2};
    uint32_t base = static_cast<uint32_t>(v.size() / 6);
    pushVertex(v, b0);
    pushVertex(v, b1);
    pushVertex(v, t1);
    pushVertex(v, t0);
    idx.insert(idx.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    uint32_t cap = static_cast<uint32_t>(v.size() / 6);
    pushVertex(v, {0, 0, 0});
    pushVertex(v, b1);
    pushVertex(v, b0);
    pushVertex(v, {0, 1, 0});
    pushVertex(v, t0);
    pushVertex(v, t1);
    idx.insert(idx.end(), {cap, cap + 1, cap + 2, cap + 3, cap + 4, cap + 5});
  }
}

// A low-poly sphere of radius 0.5.
void sphereGeometry(std::vector<float>& v, std::vector<uint32_t>& idx) {
  const int rings = 5, segs = 8;
  for (int r = 0; r <= rings; ++r) {
    float phi = engine::kPi * static_cast<float>(r) / rings;
    for (int s = 0; s <= segs; ++s) {
      float th = 2 * engine::kPi * static_cast<float>(s) / segs;
      pushVertex(v, {0.5f * std::sin(phi) * std::cos(th), 0.5f * std::cos(phi),
                     0.5f * std::sin(phi) * std::sin(th)});
    }
  }
  for (int r = 0; r < rings; ++r)
    for (int s = 0; s < segs; ++s) {
      uint32_t a = static_cast<uint32_t>(r * (segs + 1) + s), b = a + segs + 1;
      idx.insert(idx.end(), {a, b, a + 1, a + 1, b, b + 1});
    }
}

void discGeometry(std::vector<float>& v, std::vector<uint32_t>& idx) {
  const int segs = 14;
  pushVertex(v, {0, 0, 0});
  for (int s = 0; s <= segs; ++s) {
    float th = 2 * engine::kPi * static_cast<float>(s) / segs;
    pushVertex(v, {0.5f * std::cos(th), 0, 0.5f * std::sin(th)});
  }
  for (uint32_t s = 1; s <= static_cast<uint32_t>(segs); ++s) idx.insert(idx.end(), {0, s, s + 1});
}

// A lumpy, low sphere of radius 0.5 whose faces vary a little in shade and
// darken underneath: a clump of foliage or a cloud.
void clumpGeometry(std::vector<float>& v, std::vector<uint32_t>& idx) {
  const int rings = 3, segs = 6;
  for (int r = 0; r <= rings; ++r) {
    float phi = engine::kPi * static_cast<float>(r) / rings;
    for (int s = 0; s <= segs; ++s) {
      float th = 2 * engine::kPi * static_cast<float>(s % segs) / segs;
      float bump = (r == 0 || r == rings) ? 1.0f : 0.88f + 0.24f * hashNoise(r * 31, s % segs);
      Vec3 p{0.5f * bump * std::sin(phi) * std::cos(th), 0.5f * std::cos(phi),
             0.5f * bump * std::sin(phi) * std::sin(th)};
      float shadeBy = 0.82f + 0.18f * (p.y + 0.5f) + 0.08f * (hashNoise(s, r) - 0.5f);
      pushVertex(v, p, {shadeBy, shadeBy, shadeBy, 1});
    }
  }
  for (int r = 0; r < rings; ++r)
    for (int s = 0; s < segs; ++s) {
      uint32_t a = static_cast<uint32_t>(r * (segs + 1) + s), b = a + segs + 1;
      idx.insert(idx.end(), {a, b, a + 1, a + 1, b, b + 1});
    }
}

// A tuft of grass: thin blades fanning out from a point, 0 to 1 high.
void tuftGeometry(std::vector<float>& v, std::vector<uint32_t>& idx) {
  const int blades = 5;
  for (int i = 0; i < blades; ++i) {
    float a = static_cast<float>(i) * 2.4f;
    Vec3 d{std::cos(a), 0, std::sin(a)}, side{-d.z * 0.05f, 0, d.x * 0.05f};
    float lean = 0.25f + 0.1f * static_cast<float>(i % 2);
    float h = 0.75f + 0.25f * static_cast<float>((i * 7) % 3) / 2.0f;
    auto base = static_cast<uint32_t>(v.size() / 6);
    pushVertex(v, d * 0.04f - side, {0.8f, 0.8f, 0.8f, 1});
    pushVertex(v, d * 0.04f + side, {0.8f, 0.8f, 0.8f, 1});
    pushVertex(v, d * lean + Vec3{0, h, 0}, {1.1f, 1.1f, 1.05f, 1});
    idx.insert(idx.end(), {base, base + 1, base + 2});
  }
}

// Turns every triangle of a convex mesh so its winding faces away from
// `inside` (or up, for flat ones), so back faces can be culled.
void faceOutward(const std::vector<float>& v, std::vector<uint32_t>& idx, Vec3 inside) {
  auto at = [&](uint32_t i) { return Vec3{v[i * 6], v[i * 6 + 1], v[i * 6 + 2]}; };
  for (size_t t = 0; t + 2 < idx.size(); t += 3) {
    Vec3 a = at(idx[t]), b = at(idx[t + 1]), c = at(idx[t + 2]);
    Vec3 n = engine::cross(b - a, c - a);
    Vec3 out = (a + b + c) * (1.0f / 3) - inside;
    if (out.sqrLength() < 1e-8f || std::abs(engine::dot(n, out)) < 1e-9f) out = Vec3::up();
    if (engine::dot(n, out) < 0) std::swap(idx[t + 1], idx[t + 2]);
  }
}
Color shade(Color c, float f) {
  return {std::min(1.0f, c.r * f), std::min(1.0f, c.g * f), std::min(1.0f, c.b * f), c.a};
}

void setVec3(GLuint prog, const char* name, Vec3 v) {
  glUniform3f(glGetUniformLocation(prog, name), v.x, v.y, v.z);
}
void setColor(GLuint prog, const char* name, Color c) {
  glUniform3f(glGetUniformLocation(prog, name), c.r, c.g, c.b);
}

}  // namespace

WorldRenderer::WorldRenderer()
    : terrain_(std::make_unique<TerrainRenderer>()),
      sky_(std::make_unique<SkyRenderer>()),
      fx_(std::make_unique<EffectsRenderer>()) {}

WorldRenderer::~WorldRenderer() {
  for (Mesh& m : prims_) {
    glDeleteVertexArrays(1, &m.vao);
    glDeleteBuffers(1, &m.vbo);
    glDeleteBuffers(1, &m.ibo);
  }
  terrain_.reset();
  glDeleteBuffers(1, &instanceVbo_);
  glDeleteFramebuffers(1, &shadowFbo_);
  glDeleteTextures(1, &shadowTex_);
  for (GLuint p : programs_) glDeleteProgram(p);
  glDeleteQueries(1, &pixelQuery_);
}

const char* WorldRenderer::partName(int part) {
  static constexpr const char* kNames[kPartCount] = {"gather",  "shadow", "clear", "opaque",
                                                     "terrain", "grass",  "water", "sky",
                                                     "blended", "effects"};
  return part >= 0 && part < kPartCount ? kNames[part] : "?";
}

void WorldRenderer::endPart(Part p) {
  if (!timeParts_) return;
  glEndQuery(GL_SAMPLES_PASSED);
  glFinish();
  const double now =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch())
          .count();
  partMs_[p] += now - partClock_;
  partClock_ = now;
  GLuint samples = 0;
  glGetQueryObjectuiv(pixelQuery_, GL_QUERY_RESULT, &samples);
  partPixels_[p] += samples;
  glBeginQuery(GL_SAMPLES_PASSED, pixelQuery_);
}

Vec3 WorldRenderer::sunDirection() {
  return kSunDir;
}

bool WorldRenderer::init(std::string& error, look::Quality quality) {
  quality_ = quality;
  if (const char* t = std::getenv("SAVANNA_PASS_TIMES")) timeParts_ = *t && *t != '0';
  if (const char* skip = std::getenv("SAVANNA_SKIP_PASSES")) {
    const std::string list = std::string(",") + skip + ",";
    for (int part = 0; part < kPartCount; ++part)
      if (list.find(std::string(",") + partName(part) + ",") != std::string::npos)
        skip_ |= 1u << part;
  }
  preset_ = look::presetFor(quality);
  effects_.particles().setBudget(preset_.particleBudget);
  const std::string taps =
      "#define SHADOW_TAPS " +
      std::to_string(preset_.shadowMapSize ? preset_.shadowTaps * preset_.shadowTaps : 0) + "\n";
  const std::string noShadow = "#define SHADOW_TAPS 0\n";
  // Colours are flat per face, but for the grass's blades, which lighten
  // toward their tips.
  const std::string flat = "#define COLOR_QUALIFIER flat\n";
  const std::string defines[kProgramCount] = {
      flat + taps,
      "#define COLOR_QUALIFIER\n" + taps + "#define GRASS\n",
      flat + taps + "#define WATER\n",
      flat + noShadow + "#define UNLIT\n",
      flat + noShadow + "#define DEPTH\n",
      flat + noShadow};
  for (int p = 0; p < kProgramCount; ++p) {
    std::string vs = defines[p] + kMeshVertex;
    std::string fs = p == kDepth ? std::string(kDepthFragment) : defines[p] + kMeshFragment;
    programs_[p] = buildProgram(vs, fs, error);
    if (!programs_[p]) return false;
  }
  if (!sky_->init(error) || !fx_->init(error) || !figures_.init(error)) return false;
  glGenBuffers(1, &instanceVbo_);
  terrain_->init(instanceVbo_);
  for (int p = 0; p < kPrimCount; ++p) {
    std::vector<float> v;
    std::vector<uint32_t> idx;
    Vec3 inside{0, 0, 0};
    switch (p) {
      case kBox:
        boxGeometry(v, idx);
        break;
      case kCylinder:
        cylinderGeometry(v, idx, 7, 0.5f);
        inside = {0, 0.5f, 0};
        break;
      case kCone:
        cylinderGeometry(v, idx, 6, 0.02f);
        inside = {0, 0.3f, 0};
        break;
      case kSphere:
        sphereGeometry(v, idx);
        break;
      case kDisc:
        discGeometry(v, idx);
        inside = {0, -1, 0};
        break;
      case kClump:
        clumpGeometry(v, idx);
        break;
      case kTuft:
        tuftGeometry(v, idx);
        break;
    }
    if (p != kTuft) faceOutward(v, idx, inside);
    makeMesh(prims_[p], v, idx, p != kTuft);
    if (p == kCylinder || p == kCone || p == kTuft) prims_[p].centre = {0, 0.5f, 0};
    if (p == kTuft) prims_[p].radius = 0.8f;
  }
  setupShadowMap();
  return true;
}

void WorldRenderer::setupShadowMap() {
  if (preset_.shadowMapSize == 0) return;
  glGenTextures(1, &shadowTex_);
  glBindTexture(GL_TEXTURE_2D, shadowTex_);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, preset_.shadowMapSize, preset_.shadowMapSize,
               0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_BORDER);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_BORDER);
  const float far[4] = {1, 1, 1, 1};
  glTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_BORDER_COLOR, far);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
  glGenFramebuffers(1, &shadowFbo_);
  glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTex_, 0);
  GLenum none = GL_NONE;
  glDrawBuffers(1, &none);
  glReadBuffer(GL_NONE);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glBindTexture(GL_TEXTURE_2D, 0);
}

void WorldRenderer::makeMesh(Mesh& mesh, const std::vector<float>& corners,
                             const std::vector<uint32_t>& triangles, bool faceColours) {
  glGenVertexArrays(1, &mesh.vao);
  glGenBuffers(1, &mesh.vbo);
  glGenBuffers(1, &mesh.ibo);
  glBindVertexArray(mesh.vao);
  std::vector<uint32_t> indices = triangles;
  std::vector<float> vertices;
  flatFaces(corners, indices, vertices, faceColours);
  glBindBuffer(GL_ARRAY_BUFFER, mesh.vbo);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(float)),
               vertices.data(), GL_STATIC_DRAW);
  bindMeshAttributes();
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, mesh.ibo);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(uint32_t)),
               indices.data(), GL_STATIC_DRAW);
  bindInstanceAttributes(instanceVbo_);
  glBindVertexArray(0);
  mesh.indexCount = static_cast<GLsizei>(indices.size());
}

void WorldRenderer::add(Prim p, const Mat4& model, Color c) {
  target_->of[p].push_back({model, {c.r, c.g, c.b, c.a}});
}

bool WorldRenderer::inside(const Instance& in, const Mesh& mesh, const Frustum& frustum) {
  const auto& m = in.model.m;
  Vec3 c{m[0] * mesh.centre.x + m[4] * mesh.centre.y + m[8] * mesh.centre.z + m[12],
         m[1] * mesh.centre.x + m[5] * mesh.centre.y + m[9] * mesh.centre.z + m[13],
         m[2] * mesh.centre.x + m[6] * mesh.centre.y + m[10] * mesh.centre.z + m[14]};
  float sx = m[0] * m[0] + m[1] * m[1] + m[2] * m[2];
  float sy = m[4] * m[4] + m[5] * m[5] + m[6] * m[6];
  float sz = m[8] * m[8] + m[9] * m[9] + m[10] * m[10];
  return frustum.sphereVisible(c, mesh.radius * std::sqrt(std::max({sx, sy, sz})));
}

void WorldRenderer::splitOff(Batch& batch, Batch& outside, const Frustum& region) {
  for (int p = 0; p < kPrimCount; ++p) {
    auto& list = batch.of[p];
    auto keep = std::partition(list.begin(), list.end(),
                               [&](const Instance& in) { return inside(in, prims_[p], region); });
    outside.of[p].assign(keep, list.end());
    list.erase(keep, list.end());
  }
}

void WorldRenderer::flush(Batch& batch, const Frustum& frustum, look::Pass pass, bool keep) {
  for (int p = 0; p < kPrimCount; ++p) {
    auto& list = batch.of[p];
    if (list.empty()) continue;
    const Mesh& mesh = prims_[p];
    visible_.clear();
    for (const Instance& in : list)
      if (inside(in, mesh, frustum)) visible_.push_back(in);
    if (!keep) list.clear();
    if (visible_.empty()) continue;
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(visible_.size() * sizeof(Instance)),
                 visible_.data(), GL_STREAM_DRAW);
    glBindVertexArray(mesh.vao);
    glDrawElementsInstanced(GL_TRIANGLES, mesh.indexCount, GL_UNSIGNED_INT, nullptr,
                            static_cast<GLsizei>(visible_.size()));
    lastInstances_ += visible_.size();
    ++lastDrawCalls_;
    stats_.add(pass,
               static_cast<double>(mesh.indexCount / 3) * static_cast<double>(visible_.size()));
  }
}

void WorldRenderer::drawCreatures(bool depthOnly, const Frustum& /*frustum*/) {
  // The creature renderer culls against its own view; it binds its own program.
  if (depthOnly) {
    figures_.drawDepth(lightViewProj_, eye_);
  } else {
    LightParams light;
    light.eye = eye_;
    light.sunDir = kSunDir;
    light.sun = hexColor(0xFFE2B0);
    light.sky = hexColor(0x9CB8D8);
    light.fog = kFog;
    figures_.draw(viewProj_, light);
  }
  lastDrawCalls_ += figures_.lastDrawCalls();
}

Vec3 WorldRenderer::Motion::follow(Vec3 at, float dt, uint64_t frame, float rate) {
  if (seenFrame + 1 < frame) last = at;
  const Vec3 moved = at - last;
  const float flat = Vec3{moved.x, 0, moved.z}.length();
  speed += ((dt > 0 ? flat / dt : 0.0f) - speed) * std::min(1.0f, dt * rate);
  last = at;
  seenFrame = frame;
  return moved;
}

void WorldRenderer::dustUnder(engine::Object& o, const Vec3& feet, float dt, uint64_t frame) {
  Motion& m = motion_[o.id()];
  const Vec3 moved = m.follow(feet, dt, frame, 8);
  const float phaseWas = m.phase;
  m.phase += m.speed * dt * engine::kPi / 1.2f;
  // Dust where a foot comes down at a run, and where a fall meets the ground.
  if (std::floor(m.phase / engine::kPi) != std::floor(phaseWas / engine::kPi))
    effects_.footfall(feet, m.speed);
  const float fall = dt > 0 ? -moved.y / dt : 0.0f;
  if (m.fall > 2.0f && fall < 0.5f) effects_.landing(feet, m.fall);
  m.fall = fall;
}

void WorldRenderer::useProgram(Program p) {
  glUseProgram(programs_[p]);
  setCommonUniforms(p);
}

void WorldRenderer::setCommonUniforms(Program p) {
  GLuint prog = programs_[p];
  const Mat4& vp = p == kDepth ? lightViewProj_ : viewProj_;
  glUniformMatrix4fv(glGetUniformLocation(prog, "uViewProj"), 1, GL_FALSE, vp.m.data());
  glUniform1f(glGetUniformLocation(prog, "uTime"), time_);
  if (p == kDepth) return;
  glUniformMatrix4fv(glGetUniformLocation(prog, "uLightViewProj"), 1, GL_FALSE,
                     lightViewProj_.m.data());
  setVec3(prog, "uEye", eye_);
  setVec3(prog, "uSunDir", kSunDir);
  setColor(prog, "uSunColor", hexColor(0xFFE2B0));
  setColor(prog, "uSkyColor", hexColor(0x9CB8D8));
  setColor(prog, "uFogColor", kFog);
  glUniform2f(glGetUniformLocation(prog, "uFog"), 60.0f, 250.0f);
  // Unit 0: the driver builds a program's variants for every unit up to the
  // last one it samples, so with the map on unit 1 whatever the UI leaves on
  // unit 0 would call for variants that were not built behind the first screen.
  glUniform1i(glGetUniformLocation(prog, "uShadowMap"), 0);
  float texel = preset_.shadowMapSize ? 1.0f / static_cast<float>(preset_.shadowMapSize) : 0.0f;
  glUniform2f(glGetUniformLocation(prog, "uShadowTexel"), texel, texel);
}

void WorldRenderer::renderShadowMap(const Mat4& lightViewProj, const Frustum& lightFrustum) {
  lightViewProj_ = lightViewProj;
  glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
  glViewport(0, 0, preset_.shadowMapSize, preset_.shadowMapSize);
  glClear(GL_DEPTH_BUFFER_BIT);
  glEnable(GL_POLYGON_OFFSET_FILL);
  glPolygonOffset(kShadowOffset[0], kShadowOffset[1]);
  // Both faces: thin things (crowns, ears) cast from either side.
  glDisable(GL_CULL_FACE);
  useProgram(kDepth);
  flush(props_, lightFrustum, look::Pass::Shadow, /*keep=*/true);
  drawCreatures(true, lightFrustum);
  glDisable(GL_POLYGON_OFFSET_FILL);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

void WorldRenderer::addGrass(Vec3 eye, Vec3 forward) {
  if (preset_.grassTufts <= 0) return;
  // Tufts sit on a world-anchored grid (so they stay put as the camera moves),
  // in the half of the circle around the camera that it faces.
  const float cell = 1.3f, radius = preset_.grassRadius;
  const int n = static_cast<int>(radius / cell);
  const int cx = static_cast<int>(std::floor(eye.x / cell)),
            cz = static_cast<int>(std::floor(eye.z / cell));
  Vec3 f{forward.x, 0, forward.z};
  f = f.sqrLength() > 1e-6f ? f.normalized() : Vec3::forward();
  int placed = 0;
  const Color tint = hexColor(0xD4B968);
  target_ = &grass_;
  for (int ring = 0; ring <= n && placed < preset_.grassTufts; ++ring)
    for (int dz = -ring; dz <= ring && placed < preset_.grassTufts; ++dz)
      for (int dx = -ring; dx <= ring && placed < preset_.grassTufts; ++dx) {
        if (std::max(std::abs(dx), std::abs(dz)) != ring) continue;
        const int gx = cx + dx, gz = cz + dz;
        if (hashNoise(gx, gz * 3 + 1) < 0.35f) continue;
        float x = (static_cast<float>(gx) + hashNoise(gx * 5, gz)) * cell;
        float z = (static_cast<float>(gz) + hashNoise(gx, gz * 5)) * cell;
        Vec3 to{x - eye.x, 0, z - eye.z};
        if (to.sqrLength() > radius * radius) continue;
        if (ring > 2 && engine::dot(to, f) < -1.0f) continue;
        float y = TerrainRenderer::heightAt(fields_, x, z, -1e9f);
        if (y < -1e8f || onRoad(x, z)) continue;
        float s = 0.35f + 0.35f * hashNoise(gz, gx);
        add(kTuft,
            Mat4::trs({x, y - 0.02f, z}, Quat::angleAxis(hashNoise(gx + 7, gz) * 360, Vec3::up()),
                      {s * 1.4f, s, s * 1.4f}),
            shade(tint, 0.9f + 0.2f * hashNoise(gz + 3, gx)));
        ++placed;
      }
  target_ = &props_;
}

bool WorldRenderer::onRoad(float x, float z) const {
  for (const Road& r : roads_) {
    // In the tile's own frame; a little margin so no blade pokes up at its edge.
    const Vec3 local = r.rotation.inverse() * Vec3{x - r.centre.x, 0, z - r.centre.z};
    if (std::abs(local.x) < r.half.x + 0.3f && std::abs(local.z) < r.half.z + 0.3f) return true;
  }
  return false;
}

void WorldRenderer::addClouds(Vec3 eye) {
  if (!preset_.clouds) return;
  // A few flat clouds far off, moving with the eye so they are never reached.
  static constexpr float kClouds[][4] = {{0.3f, 0.9f, 1.0f, 0.8f},
                                         {2.0f, 1.2f, 0.8f, 0.5f},
                                         {3.1f, 0.8f, 1.2f, 0.35f},
                                         {4.3f, 1.0f, 0.9f, 0.7f},
                                         {5.4f, 1.1f, 1.1f, 0.3f}};
  target_ = &unlit_;
  for (const auto& c : kClouds) {
    float a = c[0] + time_ * 0.004f;
    Vec3 centre = eye + Vec3{std::cos(a) * 300, 70 + 40 * c[3], std::sin(a) * 300};
    for (int k = 0; k < 3; ++k) {
      Vec3 off{static_cast<float>(k - 1) * 22 * c[1], static_cast<float>(k % 2) * 5,
               static_cast<float>(k) * 6};
      add(kClump,
          Mat4::trs(centre + off, Quat::angleAxis(c[0] * 50, Vec3::up()),
                    {50 * c[2], 14 * c[2], 34 * c[2]}),
          hexColor(0xFFF4E4));
    }
  }
  target_ = &props_;
}

void WorldRenderer::addJeepBody(const Mat4& m) {
  const Color olive = hexColor(0x6B7F3A), trim = hexColor(0x58702F), black = hexColor(0x2D2A26);
  auto box = [&](Vec3 at, Vec3 size, Color c, float pitch = 0) {
    add(kBox, m * Mat4::trs(at, Quat::angleAxis(pitch, Vec3::right()), size), c);
  };
  // An open-topped tub, a bonnet a little lower at the front, wings over the wheels.
  box({0, 0.78f, -0.25f}, {1.7f, 0.6f, 2.9f}, olive);
  box({0, 0.86f, 1.28f}, {1.56f, 0.46f, 1.16f}, olive, 3);
  for (float x : {-0.92f, 0.92f})
    for (float z : {-1.2f, 1.2f}) box({x, 0.86f, z}, {0.34f, 0.08f, 1.0f}, trim);
  // A dark grille with two round lamps, bumpers front and back, red lamps behind.
  box({0, 0.82f, 1.87f}, {1.2f, 0.36f, 0.04f}, black);
  for (float x : {-0.52f, 0.52f}) {
    add(kCylinder,
        m * Mat4::trs({x, 0.86f, 1.86f}, Quat::angleAxis(90, Vec3::right()), {0.2f, 0.05f, 0.2f}),
        hexColor(0xEDE3CF));
    box({x * 1.4f, 0.86f, -1.71f}, {0.14f, 0.12f, 0.03f}, hexColor(0xC8392B));
  }
  box({0, 0.45f, 1.95f}, {1.9f, 0.14f, 0.16f}, black);
  box({0, 0.45f, -1.75f}, {1.9f, 0.14f, 0.16f}, black);
  // The windscreen leaning back in its frame, two seats, and a roll bar.
  box({0, 1.33f, 0.62f}, {1.56f, 0.5f, 0.06f}, trim, -14);
  box({0, 1.34f, 0.6f}, {1.36f, 0.38f, 0.07f}, hexColor(0x9CB8C8), -14);
  for (float x : {-0.4f, 0.4f}) {
    box({x, 1.12f, -0.1f}, {0.52f, 0.14f, 0.5f}, hexColor(0x3E3A2E));
    box({x, 1.4f, -0.36f}, {0.52f, 0.5f, 0.12f}, hexColor(0x3E3A2E), -8);
  }
  for (float x : {-0.78f, 0.78f})
    add(kCylinder, m * Mat4::trs({x, 1.05f, -0.85f}, Quat::identity(), {0.08f, 0.8f, 0.08f}),
        black);
  add(kCylinder,
      m * Mat4::trs({0.82f, 1.85f, -0.85f}, Quat::angleAxis(90, Vec3::forward()),
                    {0.08f, 1.64f, 0.08f}),
      black);
  // The spare wheel on the tailgate.
  add(kCylinder,
      m * Mat4::trs({0, 1.05f, -1.72f}, Quat::angleAxis(-90, Vec3::right()), {0.72f, 0.24f, 0.72f}),
      black);
}

void WorldRenderer::blobUnder(Vec3 base, float height, float radius) {
  if (preset_.shadowMapSize > 0) return;
  // Where the sun's ray through the middle of the mass meets the ground.
  const Vec3 at = base - Vec3{kSunDir.x, 0, kSunDir.z} * (height / kSunDir.y);
  const float y = TerrainRenderer::heightAt(fields_, at.x, at.z, base.y);
  blobs_.of[kDisc].push_back(
      {Mat4::trs({at.x, y + 0.04f, at.z}, Quat::identity(), {radius * 2, 1, radius * 2}),
       {0, 0, 0, 0.35f}});
}

void WorldRenderer::addProp(engine::Object& o, PropKind kind, const Vec3& base, Vec3 size) {
  Quat yaw = Quat::angleAxis(static_cast<float>(o.id() % 360), Vec3::up());
  float s = 0.85f + 0.3f * hashNoise(static_cast<int>(o.id()), 7);
  // Past the preset's detail range a prop is drawn from fewer faces: a tree's
  // crown from two clumps, not eight; a rock or a bush as one clump.
  const bool far = (base - eye_).sqrLength() > preset_.propDetailRange * preset_.propDetailRange;
  switch (kind) {
    case PropKind::Tree: {
      float h = std::max(size.y, 3.0f) * s;
      const Color bark = hexColor(0x5A4632);
      if (far) {
        add(kCylinder, Mat4::trs(base, yaw, {0.35f * s, h * 0.75f, 0.35f * s}), bark);
      } else {
        // Near, the trunk forks halfway up into limbs that lean out under the
        // crown, as an acacia's does.
        add(kCylinder, Mat4::trs(base, yaw, {0.35f * s, h * 0.5f, 0.35f * s}), bark);
        const Vec3 fork = base + Vec3{0, h * 0.42f, 0};
        for (int i = 0; i < 3; ++i) {
          const float a = static_cast<float>(o.id() % 13) + static_cast<float>(i) * 2.2f;
          const Vec3 out{std::cos(a), 0, std::sin(a)};
          const Quat lean = Quat::angleAxis(i == 2 ? 12.0f : 30.0f + 6.0f * static_cast<float>(i),
                                            engine::cross(Vec3::up(), out).normalized());
          add(kCylinder, Mat4::trs(fork, lean * yaw, {0.22f * s, h * 0.36f, 0.22f * s}), bark);
        }
      }
      // A wide, flat-topped crown of foliage clumps in two layers, see-through
      // as far as the camera has faded it.
      const Vec3 crown = base + Vec3{0, h * 0.72f, 0};
      auto* view = o.getComponent<engine::ViewOccluder>();
      const float opacity = view ? view->opacity : 1.0f;
      const float w = h * 1.1f;
      blobUnder(base, h * 0.72f, w * 0.45f);
      // Far off, where a clump is a few pixels across, one wide layer and one
      // narrower on top make the same flat crown from a quarter of the faces.
      if (far) {
        add(kClump, Mat4::trs(crown, yaw, {w, h * 0.2f, w}), hexColor(0x6E8B3D, opacity));
        add(kClump, Mat4::trs(crown + Vec3{0, h * 0.11f, 0}, yaw, {w * 0.6f, h * 0.16f, w * 0.6f}),
            hexColor(0x58702F, opacity));
        break;
      }
      for (int i = 0; i < 5; ++i) {
        float a = static_cast<float>(i) * 1.2566f + static_cast<float>(o.id() % 7);
        Vec3 at = crown + Vec3{std::cos(a) * w * 0.3f, 0, std::sin(a) * w * 0.3f};
        float k = 0.45f + 0.1f * hashNoise(static_cast<int>(o.id()), i);
        add(kClump, Mat4::trs(at, yaw, {w * k, h * 0.16f, w * k}), hexColor(0x6E8B3D, opacity));
      }
      for (int i = 0; i < 3; ++i) {
        float a = static_cast<float>(i) * 2.094f + 0.5f;
        Vec3 at = crown + Vec3{std::cos(a) * w * 0.14f, h * 0.11f, std::sin(a) * w * 0.14f};
        add(kClump, Mat4::trs(at, yaw, {w * 0.42f, h * 0.14f, w * 0.42f}),
            hexColor(0x58702F, opacity));
      }
      break;
    }
    case PropKind::Rock:
      if (!far) blobUnder(base, size.y * 0.4f, std::max(size.x, size.z) * 0.6f);
      // Far off, rocks and bushes take the clump's fewer, bumpier faces.
      add(far ? kClump : kSphere,
          Mat4::trs(base + Vec3{0, size.y * 0.35f, 0}, yaw,
                    {size.x * 1.1f, size.y * 0.9f, size.z * 1.1f}),
          hexColor(0x8A8275));
      break;
    case PropKind::Bush:
      if (!far) blobUnder(base, size.y * 0.45f, std::max(size.x, size.z) * 0.6f);
      add(far ? kClump : kSphere, Mat4::trs(base + Vec3{0, size.y * 0.4f, 0}, yaw, size * 1.1f),
          hexColor(0x7A8F45));
      break;
    case PropKind::Grass:
      for (int i = 0; i < 4; ++i) {
        Vec3 off{0.25f * std::cos(static_cast<float>(i) * 1.7f), 0,
                 0.25f * std::sin(static_cast<float>(i) * 2.3f)};
        add(kCone, Mat4::trs(base + off, yaw, {0.18f, 0.5f * s, 0.18f}), hexColor(0xD4B968));
      }
      break;
    case PropKind::Water:
      target_ = &water_;
      add(kBox,
          Mat4::trs(base + Vec3{0, 0.02f, 0}, o.transform().rotation(), {size.x, 0.04f, size.z}),
          hexColor(0x4E7F8C));
      add(kBox,
          Mat4::trs(base + Vec3{0, 0.01f, 0}, o.transform().rotation(),
                    {size.x + 0.6f, 0.03f, size.z + 0.6f}),
          hexColor(0x7FA9B0));
      target_ = &props_;
      break;
    case PropKind::None:
      add(kBox, Mat4::trs(base + Vec3{0, size.y * 0.5f, 0}, o.transform().rotation(), size),
          hexColor(0x9A8F7E));
      break;
  }
}

void WorldRenderer::warmUp() {
  // A pixel's worth of every program in each state it draws with: the
  // software rasteriser builds a variant for each program, blend, depth and
  // polygon offset (by its values) on first use.
  GLint vp[4];
  glGetIntegerv(GL_VIEWPORT, vp);
  glViewport(0, 0, 1, 1);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  viewProj_ = Mat4::perspective(60, 1, 0.2f, 400) *
              Mat4::view({0, 0, -3}, Vec3::right(), Vec3::up(), Vec3::forward());
  lightViewProj_ = viewProj_;
  Frustum all = Frustum::of(viewProj_);
  auto one = [&](Program p, Prim prim, bool blend, bool cull) {
    if (blend) {
      glEnable(GL_BLEND);
      glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    } else {
      glDisable(GL_BLEND);
    }
    if (cull)
      glEnable(GL_CULL_FACE);
    else
      glDisable(GL_CULL_FACE);
    useProgram(p);
    Batch b;
    b.of[prim].push_back({Mat4::identity(), {1, 1, 1, 1}});
    flush(b, all, look::Pass::Props);
  };
  if (shadowFbo_) {
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
    // The whole map once, so its memory is in place before the first frame.
    glViewport(0, 0, preset_.shadowMapSize, preset_.shadowMapSize);
    glClear(GL_DEPTH_BUFFER_BIT);
    glViewport(0, 0, 1, 1);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(kShadowOffset[0], kShadowOffset[1]);
    one(kDepth, kBox, false, false);
    glDisable(GL_POLYGON_OFFSET_FILL);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
  }
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, shadowTex_);
  one(kLit, kBox, false, true);
  one(kLitFar, kBox, false, true);
  one(kGrass, kTuft, false, false);
  glEnable(GL_POLYGON_OFFSET_FILL);
  glPolygonOffset(kShoreOffset[0], kShoreOffset[1]);
  one(kWater, kDisc, false, true);
  one(kUnlit, kDisc, false, true);
  glPolygonOffset(kMarkOffset[0], kMarkOffset[1]);
  glDepthMask(GL_FALSE);
  one(kUnlit, kDisc, true, true);
  glDepthMask(GL_TRUE);
  glDisable(GL_POLYGON_OFFSET_FILL);
  one(kUnlit, kDisc, false, true);
  one(kUnlit, kDisc, true, true);
  // The sky above a horizon, then a whole screen of it (looking straight down).
  sky_->draw(Vec3::right(), Vec3::up(), Vec3::forward(), 0.5f, 1, kSunDir, 1);
  glDisable(GL_DEPTH_TEST);
  sky_->draw(Vec3::right(), Vec3::forward(), -Vec3::up(), 0.5f, 1, kSunDir, 1);
  glEnable(GL_DEPTH_TEST);
  look::Particles p;
  p.shot({0, 0, 0}, {0, 0, 5});
  p.dust({0, 0, 1}, 1);
  fx_->draw(p, viewProj_, {0, 0, -3}, Vec3::right(), Vec3::up(), stats_);
  glDisable(GL_BLEND);
  glDisable(GL_CULL_FACE);
  glFinish();
  glViewport(vp[0], vp[1], vp[2], vp[3]);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  stats_.clear();
}

double WorldRenderer::probe(int width, int height) {
  // A field of lit, shadowed boxes over the window, drawn and finished a few
  // times: what a frame's shading costs at this size on this machine.
  eye_ = {0, 6, -10};
  const float aspect = static_cast<float>(width) / static_cast<float>(std::max(1, height));
  viewProj_ = Mat4::perspective(60, aspect, 0.2f, 400) *
              Mat4::view(eye_, Vec3::right(), Vec3{0, 0.95f, 0.3f}.normalized(),
                         Vec3{0, -0.3f, 0.95f}.normalized());
  const Vec3 lf = -kSunDir, lr = engine::cross(Vec3::up(), lf).normalized();
  lightViewProj_ = Mat4::ortho(-40, 40, -40, 40, -150, 150) *
                   Mat4::view({0, 0, 0}, lr, engine::cross(lf, lr).normalized(), lf);
  Batch field;
  for (int i = 0; i < 400; ++i)
    field.of[i % 3 ? kBox : kClump].push_back(
        {Mat4::trs({static_cast<float>(i % 20) * 2.5f - 25, 0, static_cast<float>(i / 20) * 4},
                   Quat::identity(), {2.2f, 1 + static_cast<float>(i % 5), 3.6f}),
         {0.8f, 0.7f, 0.5f, 1}});
  std::vector<double> ms;
  for (int frame = 0; frame < 6; ++frame) {
    auto t0 = std::chrono::steady_clock::now();
    glEnable(GL_DEPTH_TEST);
    if (shadowFbo_) {
      glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
      glViewport(0, 0, preset_.shadowMapSize, preset_.shadowMapSize);
      glClear(GL_DEPTH_BUFFER_BIT);
      useProgram(kDepth);
      flush(field, Frustum::of(lightViewProj_), look::Pass::Shadow, true);
      glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }
    glViewport(0, 0, width, height);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_CULL_FACE);
    glFrontFace(kFrontFace);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, shadowTex_);
    useProgram(kLit);
    flush(field, Frustum::of(viewProj_), look::Pass::Props, true);
    glFinish();
    ms.push_back(
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
  }
  glDisable(GL_CULL_FACE);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  stats_.clear();
  std::sort(ms.begin(), ms.end());
  return ms[ms.size() / 2];
}

void WorldRenderer::skip(double time) {
  lastInstances_ = 0;
  lastDrawCalls_ = 0;
  stats_.clear();
  lastTime_ = time;
}

void WorldRenderer::draw(engine::Engine& eng, int width, int height, double time) {
  lastInstances_ = 0;
  lastDrawCalls_ = 0;
  stats_.clear();
  if (timeParts_) {
    if (!pixelQuery_) glGenQueries(1, &pixelQuery_);
    glBeginQuery(GL_SAMPLES_PASSED, pixelQuery_);
    glFinish();
    partClock_ = std::chrono::duration<double, std::milli>(
                     std::chrono::steady_clock::now().time_since_epoch())
                     .count();
  }
  float dt = static_cast<float>(std::clamp(time - lastTime_, 0.0, 0.1));
  lastTime_ = time;
  time_ = static_cast<float>(std::fmod(time, 10000.0));

  engine::Camera* cam = engine::Camera::main(eng);
  Vec3 eye{0, 10, -20};
  Quat rot = Quat::lookRotation(Vec3{0, -0.3f, 1}.normalized());
  float fov = 60;
  if (cam) {
    eye = cam->object().transform().position();
    rot = cam->object().transform().rotation();
    fov = cam->fieldOfView();
  }
  eye_ = eye;
  const Vec3 right = rot * Vec3::right(), up = rot * Vec3::up(), forward = rot * Vec3::forward();
  const float aspect = static_cast<float>(width) / static_cast<float>(std::max(1, height));
  Mat4 view = Mat4::view(eye, right, up, forward);
  Mat4 proj = Mat4::perspective(fov, aspect, 0.2f, 400.0f);
  viewProj_ = proj * view;
  const Frustum frustum = Frustum::of(viewProj_);
  const float tanY = std::tan(fov * engine::kDeg2Rad * 0.5f);

  auto drawSky = [&] {
    sky_->draw(right, up, forward, tanY, aspect, kSunDir, height);
    ++lastDrawCalls_;
    stats_.add(look::Pass::Sky, 1);
  };
  if (!cam) {
    glViewport(0, 0, width, height);
    glClearColor(SkyRenderer::kBelowHorizon[0], SkyRenderer::kBelowHorizon[1],
                 SkyRenderer::kBelowHorizon[2], 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glDisable(GL_DEPTH_TEST);
    drawSky();
    if (timeParts_) glEndQuery(GL_SAMPLES_PASSED);
    return;
  }

  // Gather everything first: the shadow map and the view draw the same lists.
  fields_ = eng.findObjectsOfType<engine::HeightfieldCollider>();
  const uint64_t frame = eng.frameCount();
  effects_.update(eng, dt);
  figures_.update(eng, time);
  roads_.clear();
  pools_.clear();
  std::unordered_set<uint64_t> drawn;
  // Where a body is drawn: between its last two physics states, so motion is
  // smooth at any frame rate.
  auto drawnAt = [](engine::Object& o) { return engine::Rigidbody::renderedPosition(o); };

  // What the content describes: creatures and characters from their look
  // data, props, water, roads and blocks.
  for (auto* a : eng.findObjectsOfType<scenes::Appearance>()) {
    engine::Object& o = a->object();
    drawn.insert(o.id());
    const Vec3 at = drawnAt(o);
    auto* col = o.getComponent<engine::Collider>();
    const Vec3 size = col ? col->bounds().size() : Vec3{a->scale, a->scale, a->scale};
    switch (a->kind) {
      case scenes::Appearance::Kind::Creature:
      case scenes::Appearance::Kind::Character:
        dustUnder(o, at, dt, frame);
        break;  // the creature renderer draws it
      case scenes::Appearance::Kind::Tree:
        addProp(o, PropKind::Tree, at, size);
        break;
      case scenes::Appearance::Kind::Boulder:
        addProp(o, PropKind::Rock, at, size);
        break;
      case scenes::Appearance::Kind::Bush:
        addProp(o, PropKind::Bush, at, size);
        break;
      case scenes::Appearance::Kind::Water: {
        float r = std::max(1.0f, a->scale);
        pools_.push_back({at.x, at.z, r, at.y});
        target_ = &unlit_;
        add(kDisc, Mat4::trs(at + Vec3{0, 0.03f, 0}, Quat::identity(), {r * 2.25f, 1, r * 2.25f}),
            shade(hexColor(0x7FA9B0), 0.95f));
        target_ = &water_;
        add(kDisc, Mat4::trs(at + Vec3{0, 0.05f, 0}, Quat::identity(), {r * 2, 1, r * 2}),
            hexColor(0x4E7F8C));
        target_ = &props_;
        break;
      }
      case scenes::Appearance::Kind::Road:
        roads_.push_back({at, o.transform().rotation(), size * 0.5f});
        add(kBox,
            Mat4::trs(at + Vec3{0, 0.02f, 0}, o.transform().rotation(), {size.x, 0.04f, size.z}),
            hexColor(0x8C7A5C));
        break;
      case scenes::Appearance::Kind::Vehicle: {
        Quat r = engine::Rigidbody::renderedRotation(o);
        Mat4 m = Mat4::trs(at, r, {1, 1, 1});
        addJeepBody(m);
        Motion& vm = motion_[o.id()];
        const Vec3 ahead = r * Vec3::forward();
        const float yaw = std::atan2(ahead.x, ahead.z) * engine::kRad2Deg;
        if (vm.seenFrame + 1 < frame) vm.yaw = yaw;
        Vec3 moved = vm.follow(at, dt, frame, 6);
        moved.y = 0;
        // Rolling backwards spins the wheels the other way.
        const float along = engine::dot(moved, ahead) >= 0 ? 1.0f : -1.0f;
        vm.phase += along * vm.speed * dt;
        // The front wheels follow the turn the body is making.
        float turn = std::remainder(yaw - vm.yaw, 360.0f);
        vm.yaw = yaw;
        const float wanted = dt > 0 && vm.speed > 0.5f
                                 ? std::clamp(turn / dt * 0.6f * along, -32.0f, 32.0f)
                                 : vm.steer * 0.9f;
        vm.steer += (wanted - vm.steer) * std::min(1.0f, dt * 10);
        const float spin = vm.phase / 0.4f * engine::kRad2Deg;  // wheel radius 0.4 m
        for (int w = 0; w < 4; ++w) {
          const bool front = w < 2;
          const Mat4 hub =
              m * Mat4::trs({w % 2 ? 0.95f : -0.95f, 0.4f, front ? 1.2f : -1.2f},
                            Quat::angleAxis(front ? vm.steer : 0.0f, Vec3::up()), {1, 1, 1});
          // The tyre, centred on its hub, and a pale hub cap on its outer face.
          const float out = w % 2 ? 1.0f : -1.0f;
          add(kCylinder,
              hub * Mat4::trs({0.15f, 0, 0}, Quat::angleAxis(90, Vec3::forward()),
                              {0.8f, 0.3f, 0.8f}),
              hexColor(0x2D2A26));
          add(kCylinder,
              hub * Mat4::trs({out * 0.17f, 0, 0}, Quat::angleAxis(out * -90, Vec3::forward()),
                              {0.36f, 0.03f, 0.36f}),
              hexColor(0x8A8275));
          // A bar across the hub shows the wheel turning.
          add(kBox,
              hub * Mat4::trs({w % 2 ? 0.16f : -0.16f, 0, 0}, Quat::angleAxis(spin, Vec3::right()),
                              {0.04f, 0.5f, 0.1f}),
              hexColor(0x8A8275));
        }
        // Dust thrown up behind the rear wheels at speed.
        if (vm.speed > 3 &&
            std::floor(vm.phase / 1.2f) != std::floor((vm.phase - along * vm.speed * dt) / 1.2f))
          for (int w = 0; w < 2; ++w)
            effects_.footfall(m.transformPoint({w ? 0.95f : -0.95f, 0.05f, -1.5f}), vm.speed);
        break;
      }
      case scenes::Appearance::Kind::Block:
        // The hit effect's marker: drawn as the burst its hit event makes.
        if (o.name() == "Blood") break;
        add(kBox, Mat4::trs(col ? col->bounds().center : at, o.transform().rotation(), size),
            hexColor(0x9A8F7E));
        break;
      case scenes::Appearance::Kind::Flag: {  // a white pole, a red cloth at its top
        const Quat r = o.transform().rotation();
        add(kCylinder, Mat4::trs(at, r, {0.14f, a->scale, 0.14f}), hexColor(0xEDE7DC));
        add(kBox,
            Mat4::trs(at + r * Vec3{0, a->scale * 0.86f, 0.75f}, r,
                      {0.05f, a->scale * 0.24f, 1.5f}),
            hexColor(0xC8392B));
        break;
      }
      case scenes::Appearance::Kind::Unseen:
        break;
      case scenes::Appearance::Kind::Terrain:
        break;  // drawn from its heightfield
    }
  }

  // Anything else with a body: guessed from its name, its tag and its collider.
  for (auto* col : eng.findObjectsOfType<engine::Collider>()) {
    if (col->shape() == engine::ColliderShape::Heightfield) continue;
    engine::Object& o = col->object();
    if (figures_.handles(o.id()) || !drawn.insert(o.id()).second) continue;
    engine::Bounds b = col->bounds();
    Vec3 shift = drawnAt(o) - o.transform().position();
    Vec3 feet{b.center.x + shift.x, b.center.y - b.extents.y + shift.y, b.center.z + shift.z};
    if (col->isTrigger() && propForText(o.name()) != PropKind::Water) continue;
    addProp(o, propForText(o.name()), feet, b.size());
  }
  // Grenades in flight, and the scorch marks of those that burst.
  for (const Vec3& g : effects_.inFlight())
    add(kSphere, Mat4::trs(g, Quat::identity(), {0.16f, 0.2f, 0.16f}), hexColor(0x3E4A2A));
  target_ = &blobs_;
  for (const look::Scorch& s : effects_.particles().scorches()) {
    float y = TerrainRenderer::heightAt(fields_, s.at.x, s.at.z, s.at.y);
    add(kDisc,
        Mat4::trs({s.at.x, y + 0.05f, s.at.z}, Quat::identity(), {s.radius * 2, 1, s.radius * 2}),
        {0.08f, 0.06f, 0.04f, s.opacity()});
  }
  // The lowest quality has no shadow map: a dark blob under each figure.
  if (preset_.shadowMapSize == 0)
    for (const FigureBlob& f : figures_.blobs())
      blobs_.of[kDisc].push_back(
          {Mat4::trs(f.at + Vec3{0, 0.04f, 0}, f.facing, {f.halfWidth * 2, 1, f.halfLength * 2}),
           {0, 0, 0, 0.35f}});
  target_ = &props_;
  addGrass(eye, forward);
  addClouds(eye);
  endPart(kPartGather);

  // The sun's shadow map covers the part of the view near the camera: a
  // square around a point ahead of it, snapped to whole texels so edges do
  // not crawl as the camera moves.
  if (preset_.shadowMapSize > 0) {
    const float range = preset_.shadowRange, half = range * 0.6f;
    Vec3 flat{forward.x, 0, forward.z};
    flat = flat.sqrLength() > 1e-6f ? flat.normalized() : Vec3::forward();
    Vec3 centre = eye + flat * (range * 0.4f);
    const Vec3 lf = -kSunDir;
    Vec3 lr = engine::cross(Vec3::up(), lf).normalized();
    Vec3 lu = engine::cross(lf, lr).normalized();
    Mat4 lview = Mat4::view({0, 0, 0}, lr, lu, lf);
    Vec3 c = lview.transformPoint(centre);
    const float texel = 2 * half / static_cast<float>(preset_.shadowMapSize);
    c.x = std::floor(c.x / texel) * texel;
    c.y = std::floor(c.y / texel) * texel;
    Mat4 lproj =
        Mat4::ortho(c.x - half, c.x + half, c.y - half, c.y + half, -c.z - 150, -c.z + 150);
    Mat4 lvp = lproj * lview;
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    // A lighter preset keeps the map (and the view it was drawn from) for a
    // frame or more: shadows then trail moving things by as much.
    if (shadowAge_ == 0 || shadowAge_ >= preset_.shadowEvery) {
      lightViewProj_ = lvp;
      if (!skipping(kPartShadow)) renderShadowMap(lvp, Frustum::of(lvp));
      shadowAge_ = 0;
      // Let the rasteriser start on the shadow map while the view is recorded.
      glFlush();
    }
    ++shadowAge_;
    endPart(kPartShadow);
  }

  glViewport(0, 0, width, height);
  // With the sky's gradient the view starts in the sky's colour under the
  // horizon: the sky itself is drawn only above it.
  const bool sky = preset_.skyGradient && !skipping(kPartSky);
  if (sky)
    glClearColor(SkyRenderer::kBelowHorizon[0], SkyRenderer::kBelowHorizon[1],
                 SkyRenderer::kBelowHorizon[2], 1);
  else
    glClearColor(kFog.r, kFog.g, kFog.b, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  // What the UI will cover with opaque shapes is marked nearest, so the world
  // is not shaded there.
  if (occluders_) occluders_(width, height);
  // The world's depths lie behind the UI's quarter of the range.
  glDepthRange(kWorldDepthNear, 1.0);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  glFrontFace(kFrontFace);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, shadowTex_);
  endPart(kPartClear);

  useProgram(kLit);
  // What lies wholly outside the shadow map needs no shadow lookups.
  const bool shadowed = preset_.shadowMapSize > 0;
  const Frustum lightFrustum = Frustum::of(lightViewProj_);
  // Near things first, so the terrain behind them fails the depth test.
  if (!skipping(kPartOpaque)) {
    drawCreatures(false, frustum);
    // The creatures may draw with programs and textures of their own.
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, shadowTex_);
    useProgram(kLit);
    if (shadowed) splitOff(props_, unshadowed_, lightFrustum);
    flush(props_, frustum, look::Pass::Props);
    if (shadowed) {
      useProgram(kLitFar);
      flush(unshadowed_, frustum, look::Pass::Props);
    }
  }
  unshadowed_.clear();
  endPart(kPartOpaque);
  if (!skipping(kPartTerrain)) {
    terrain_->setPools(pools_);
    if (shadowed) useProgram(kLit);
    terrain_->draw(fields_, frustum, eye, preset_.terrainDetailRange, stats_,
                   shadowed ? &lightFrustum : nullptr, true);
    if (shadowed) {
      useProgram(kLitFar);
      terrain_->draw(fields_, frustum, eye, preset_.terrainDetailRange, stats_, &lightFrustum,
                     false);
    }
    lastDrawCalls_ +=
        static_cast<int>(stats_.passes[static_cast<size_t>(look::Pass::Terrain)].draws);
  }
  endPart(kPartTerrain);
  glDisable(GL_CULL_FACE);
  if (!grass_.of[kTuft].empty()) {
    useProgram(kGrass);
    if (skipping(kPartGrass)) grass_.clear();
    flush(grass_, frustum, look::Pass::Grass);
  }
  endPart(kPartGrass);
  glEnable(GL_CULL_FACE);
  // Water and shore rims sit just above the ground.
  glEnable(GL_POLYGON_OFFSET_FILL);
  glPolygonOffset(kShoreOffset[0], kShoreOffset[1]);
  useProgram(kWater);
  if (skipping(kPartWater)) water_.clear();
  flush(water_, frustum, look::Pass::Water);
  useProgram(kUnlit);
  glUniform2f(glGetUniformLocation(programs_[kUnlit], "uFog"), 60.0f, 250.0f);
  {
    // Shore rims are unlit but fogged; clouds are far past the fog.
    Batch clouds;
    clouds.of[kClump].swap(unlit_.of[kClump]);
    if (skipping(kPartWater)) unlit_.clear();
    flush(unlit_, frustum, look::Pass::Water);
    glDisable(GL_POLYGON_OFFSET_FILL);
    endPart(kPartWater);
    glUniform2f(glGetUniformLocation(programs_[kUnlit], "uFog"), 1000.0f, 2000.0f);
    if (skipping(kPartSky)) clouds.clear();
    flush(clouds, Frustum::of(proj * view), look::Pass::Sky);
  }
  if (sky) drawSky();
  endPart(kPartSky);

  // Blended over the ground, no depth writes: blob shadows and scorch marks.
  useProgram(kUnlit);
  if (skipping(kPartBlended)) blobs_.clear();
  if (!blobs_.of[kDisc].empty()) {
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(kMarkOffset[0], kMarkOffset[1]);
    flush(blobs_, frustum, look::Pass::Effects);
    glDisable(GL_POLYGON_OFFSET_FILL);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
  }
  endPart(kPartBlended);
  glDisable(GL_CULL_FACE);
  if (!skipping(kPartEffects)) {
    fx_->draw(effects_.particles(), viewProj_, eye, right, up, stats_);
    lastDrawCalls_ +=
        static_cast<int>(stats_.passes[static_cast<size_t>(look::Pass::Effects)].draws);
  }
  endPart(kPartEffects);
  if (timeParts_) glEndQuery(GL_SAMPLES_PASSED);
  glDepthRange(0.0, 1.0);
  props_.clear();
  glBindVertexArray(0);
}

}  // namespace savanna::desktop
