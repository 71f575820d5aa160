#include "app/desktop/WorldRenderer.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

#include "platform/anim/Animator.h"
#include "platform/core/Camera.h"
#include "platform/core/Engine.h"
#include "platform/core/Object.h"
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

constexpr const char* kMeshVertex = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aColor;
layout(location = 2) in vec4 iM0;
layout(location = 3) in vec4 iM1;
layout(location = 4) in vec4 iM2;
layout(location = 5) in vec4 iM3;
layout(location = 6) in vec4 iTint;
uniform mat4 uViewProj;
out vec3 vWorld;
out vec4 vColor;
void main() {
  vec4 w = mat4(iM0, iM1, iM2, iM3) * vec4(aPos, 1.0);
  vWorld = w.xyz;
  vColor = vec4(aColor, 1.0) * iTint;
  gl_Position = uViewProj * w;
}
)";

// Flat shading from screen-space derivatives: one normal per face, no normal
// attribute needed, valid in both desktop GL and GLES 3.0.
constexpr const char* kMeshFragment = R"(
in vec3 vWorld;
in vec4 vColor;
uniform vec3 uEye;
uniform vec3 uSunDir;
uniform vec3 uSunColor;
uniform vec3 uSkyColor;
uniform vec3 uFogColor;
uniform vec2 uFog;
uniform float uUnlit;
out vec4 fragColor;
void main() {
  vec3 toEye = uEye - vWorld;
  vec3 c = vColor.rgb;
  if (uUnlit < 0.5) {
    vec3 n = normalize(cross(dFdx(vWorld), dFdy(vWorld)));
    if (dot(n, toEye) < 0.0) n = -n;
    float diffuse = max(dot(n, uSunDir), 0.0);
    float sky = 0.5 + 0.5 * n.y;
    c *= uSunColor * diffuse * 0.8 + uSkyColor * sky * 0.35 + vec3(0.18);
  }
  float f = clamp((length(toEye) - uFog.x) / (uFog.y - uFog.x), 0.0, 1.0);
  fragColor = vec4(mix(c, uFogColor, f * f), vColor.a);
}
)";

constexpr const char* kSkyVertex = R"(
out vec2 vNdc;
void main() {
  vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0;
  vNdc = p;
  gl_Position = vec4(p, 0.9999, 1.0);
}
)";

constexpr const char* kSkyFragment = R"(
in vec2 vNdc;
uniform mat4 uInvViewProj;
uniform vec3 uSunDir;
out vec4 fragColor;
void main() {
  vec4 a = uInvViewProj * vec4(vNdc, -1.0, 1.0);
  vec4 b = uInvViewProj * vec4(vNdc, 1.0, 1.0);
  vec3 dir = normalize(b.xyz / b.w - a.xyz / a.w);
  float up = clamp(dir.y, 0.0, 1.0);
  vec3 horizon = vec3(0.965, 0.851, 0.659);
  vec3 zenith = vec3(0.435, 0.639, 0.847);
  vec3 c = mix(horizon, zenith, pow(up, 0.6));
  if (dir.y < 0.0) c = horizon * 0.92;
  float s = dot(dir, uSunDir);
  c = mix(c, vec3(1.0, 0.97, 0.88), smoothstep(0.9990, 0.9995, s));
  c += vec3(1.0, 0.85, 0.6) * pow(max(s, 0.0), 64.0) * 0.25;
  fragColor = vec4(c, 1.0);
}
)";

const Vec3 kSunDir = Vec3{-0.45f, 0.62f, 0.35f}.normalized();
const Color kFog = hexColor(0xF2D7AA);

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

Color mix(Color a, Color b, float t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, 1};
}

float hashNoise(int x, int z) {
  uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(z) * 668265263u;
  h = (h ^ (h >> 13)) * 1274126177u;
  return static_cast<float>(h & 0xFFFF) / 65535.0f;
}

void setVec3(GLuint prog, const char* name, Vec3 v) {
  glUniform3f(glGetUniformLocation(prog, name), v.x, v.y, v.z);
}
void setColor(GLuint prog, const char* name, Color c) {
  glUniform3f(glGetUniformLocation(prog, name), c.r, c.g, c.b);
}

}  // namespace

WorldRenderer::~WorldRenderer() {
  for (Mesh& m : prims_) {
    glDeleteVertexArrays(1, &m.vao);
    glDeleteBuffers(1, &m.vbo);
    glDeleteBuffers(1, &m.ibo);
  }
  for (auto& [id, t] : terrains_) {
    glDeleteVertexArrays(1, &t.mesh.vao);
    glDeleteBuffers(1, &t.mesh.vbo);
    glDeleteBuffers(1, &t.mesh.ibo);
  }
  glDeleteBuffers(1, &instanceVbo_);
  glDeleteVertexArrays(1, &skyVao_);
  glDeleteProgram(meshProgram_);
  glDeleteProgram(skyProgram_);
}

bool WorldRenderer::init(std::string& error) {
  meshProgram_ = buildProgram(kMeshVertex, kMeshFragment, error);
  if (!meshProgram_) return false;
  skyProgram_ = buildProgram(kSkyVertex, kSkyFragment, error);
  if (!skyProgram_) return false;
  if (!creatures_.init(error)) return false;
  glGenVertexArrays(1, &skyVao_);
  glGenBuffers(1, &instanceVbo_);
  for (int p = 0; p < kPrimCount; ++p) {
    std::vector<float> v;
    std::vector<uint32_t> idx;
    switch (p) {
      case kBox:
        boxGeometry(v, idx);
        break;
      case kCylinder:
        cylinderGeometry(v, idx, 7, 0.5f);
        break;
      case kCone:
        cylinderGeometry(v, idx, 6, 0.02f);
        break;
      case kSphere:
        sphereGeometry(v, idx);
        break;
      case kDisc:
        discGeometry(v, idx);
        break;
    }
    makeMesh(prims_[p], v, idx);
  }
  return true;
}

void WorldRenderer::makeMesh(Mesh& mesh, const std::vector<float>& vertices,
                             const std::vector<uint32_t>& indices) {
  glGenVertexArrays(1, &mesh.vao);
  glGenBuffers(1, &mesh.vbo);
  glGenBuffers(1, &mesh.ibo);
  glBindVertexArray(mesh.vao);
  glBindBuffer(GL_ARRAY_BUFFER, mesh.vbo);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(float)),
               vertices.data(), GL_STATIC_DRAW);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float), nullptr);
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float),
                        reinterpret_cast<void*>(3 * sizeof(float)));
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, mesh.ibo);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(uint32_t)),
               indices.data(), GL_STATIC_DRAW);
  glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
  for (int c = 0; c < 5; ++c) {
    GLuint loc = static_cast<GLuint>(2 + c);
    glEnableVertexAttribArray(loc);
    glVertexAttribPointer(loc, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                          reinterpret_cast<void*>(static_cast<uintptr_t>(c * 4 * sizeof(float))));
    glVertexAttribDivisor(loc, 1);
  }
  glBindVertexArray(0);
  mesh.indexCount = static_cast<GLsizei>(indices.size());
}

void WorldRenderer::add(Prim p, const Mat4& model, Color c) {
  prims_[p].instances.push_back({model, {c.r, c.g, c.b, c.a}});
}

void WorldRenderer::flush(Mesh& mesh) {
  if (mesh.instances.empty()) return;
  glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.instances.size() * sizeof(Instance)),
               mesh.instances.data(), GL_STREAM_DRAW);
  glBindVertexArray(mesh.vao);
  glDrawElementsInstanced(GL_TRIANGLES, mesh.indexCount, GL_UNSIGNED_INT, nullptr,
                          static_cast<GLsizei>(mesh.instances.size()));
  lastInstances_ += mesh.instances.size();
  ++lastDrawCalls_;
  mesh.instances.clear();
}

WorldRenderer::Terrain& WorldRenderer::terrainFor(const engine::HeightfieldCollider& hf) {
  uint64_t id = hf.object().id();
  Terrain& t = terrains_[id];
  size_t version = hf.heights().size() * 31 + static_cast<size_t>(hf.columns());
  if (t.mesh.vao && t.version == version) return t;
  if (t.mesh.vao) {
    glDeleteVertexArrays(1, &t.mesh.vao);
    glDeleteBuffers(1, &t.mesh.vbo);
    glDeleteBuffers(1, &t.mesh.ibo);
    t.mesh = {};
  }
  t.objectId = id;
  t.version = version;
  const int cols = hf.columns(), rows = hf.rows();
  const float sx = hf.spacingX(), sz = hf.spacingZ();
  std::vector<float> v;
  std::vector<uint32_t> idx;
  v.reserve(static_cast<size_t>(cols * rows * 6));
  const float lo = hf.minHeight(), hi = hf.maxHeight();
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < cols; ++c) {
      float h = hf.sample(c, r);
      float dx =
          (hf.sample(std::min(c + 1, cols - 1), r) - hf.sample(std::max(c - 1, 0), r)) / (2 * sx);
      float dz =
          (hf.sample(c, std::min(r + 1, rows - 1)) - hf.sample(c, std::max(r - 1, 0))) / (2 * sz);
      float slope = std::atan(std::sqrt(dx * dx + dz * dz)) * engine::kRad2Deg;
      float rel = hi > lo ? (h - lo) / (hi - lo) : 0.5f;
      Color col = mix(hexColor(0xB08D45), hexColor(0xC8A95A), rel);
      if (slope > 25) col = mix(col, hexColor(0x8C6B3A), std::min(1.0f, (slope - 25) / 8));
      if (slope > 40) col = mix(col, hexColor(0x8A8275), std::min(1.0f, (slope - 40) / 6));
      float n = 0.96f + 0.08f * hashNoise(c, r);
      col = {col.r * n, col.g * n, col.b * n, 1};
      pushVertex(v, {static_cast<float>(c) * sx, h, static_cast<float>(r) * sz}, col);
    }
  for (int r = 0; r + 1 < rows; ++r)
    for (int c = 0; c + 1 < cols; ++c) {
      uint32_t a = static_cast<uint32_t>(r * cols + c), b = a + 1,
               d = a + static_cast<uint32_t>(cols), e = d + 1;
      idx.insert(idx.end(), {a, d, b, b, d, e});
    }
  makeMesh(t.mesh, v, idx);
  return t;
}

void WorldRenderer::addProp(engine::Object& o, PropKind kind, const Vec3& base, Vec3 size) {
  Quat yaw = Quat::angleAxis(static_cast<float>(o.id() % 360), Vec3::up());
  float s = 0.85f + 0.3f * hashNoise(static_cast<int>(o.id()), 7);
  switch (kind) {
    case PropKind::Tree: {
      float h = std::max(size.y, 3.0f) * s;
      add(kCylinder, Mat4::trs(base, yaw, {0.35f * s, h * 0.75f, 0.35f * s}), hexColor(0x5A4632));
      Vec3 crown = base + Vec3{0, h * 0.72f, 0};
      add(kCylinder, Mat4::trs(crown, yaw, {h * 1.1f, h * 0.14f, h * 1.1f}), hexColor(0x6E8B3D));
      add(kCylinder,
          Mat4::trs(crown + Vec3{0.4f, h * 0.12f, 0.2f}, yaw, {h * 0.7f, h * 0.12f, h * 0.7f}),
          hexColor(0x58702F));
      break;
    }
    case PropKind::Rock:
      add(kSphere,
          Mat4::trs(base + Vec3{0, size.y * 0.35f, 0}, yaw,
                    {size.x * 1.1f, size.y * 0.9f, size.z * 1.1f}),
          hexColor(0x8A8275));
      break;
    case PropKind::Bush:
      add(kSphere, Mat4::trs(base + Vec3{0, size.y * 0.4f, 0}, yaw, size * 1.1f),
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
      add(kBox,
          Mat4::trs(base + Vec3{0, 0.02f, 0}, o.transform().rotation(), {size.x, 0.04f, size.z}),
          hexColor(0x4E7F8C));
      add(kBox,
          Mat4::trs(base + Vec3{0, 0.01f, 0}, o.transform().rotation(),
                    {size.x + 0.6f, 0.03f, size.z + 0.6f}),
          hexColor(0x7FA9B0));
      break;
    case PropKind::None:
      add(kBox, Mat4::trs(base + Vec3{0, size.y * 0.5f, 0}, o.transform().rotation(), size),
          hexColor(0x9A8F7E));
      break;
  }
}

void WorldRenderer::draw(engine::Engine& eng, int width, int height, double time) {
  lastInstances_ = 0;
  lastDrawCalls_ = 0;
  glViewport(0, 0, width, height);
  glClearColor(kFog.r, kFog.g, kFog.b, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

  engine::Camera* cam = engine::Camera::main(eng);
  Vec3 eye{0, 10, -20};
  Quat rot = Quat::lookRotation(Vec3{0, -0.3f, 1}.normalized());
  float fov = 60;
  if (cam) {
    eye = cam->object().transform().position();
    rot = cam->object().transform().rotation();
    fov = cam->fieldOfView();
  }
  Mat4 view = Mat4::view(eye, rot * Vec3::right(), rot * Vec3::up(), rot * Vec3::forward());
  Mat4 proj = Mat4::perspective(
      fov, static_cast<float>(width) / static_cast<float>(std::max(1, height)), 0.2f, 400.0f);
  Mat4 viewProj = proj * view;

  // The sky goes last, behind everything at the far plane, so only the pixels
  // the world leaves free pay for its shading.
  auto drawSky = [&] {
    glDepthMask(GL_FALSE);
    glUseProgram(skyProgram_);
    Mat4 inv = viewProj.inverse();
    glUniformMatrix4fv(glGetUniformLocation(skyProgram_, "uInvViewProj"), 1, GL_FALSE,
                       inv.m.data());
    setVec3(skyProgram_, "uSunDir", kSunDir);
    glBindVertexArray(skyVao_);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    ++lastDrawCalls_;
    glDepthMask(GL_TRUE);
  };
  if (!cam) {
    glDisable(GL_DEPTH_TEST);
    drawSky();
    return;
  }

  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glDisable(GL_CULL_FACE);
  glUseProgram(meshProgram_);
  glUniformMatrix4fv(glGetUniformLocation(meshProgram_, "uViewProj"), 1, GL_FALSE,
                     viewProj.m.data());
  setVec3(meshProgram_, "uEye", eye);
  setVec3(meshProgram_, "uSunDir", kSunDir);
  setColor(meshProgram_, "uSunColor", hexColor(0xFFE2B0));
  setColor(meshProgram_, "uSkyColor", hexColor(0x9CB8D8));
  setColor(meshProgram_, "uFogColor", kFog);
  glUniform2f(glGetUniformLocation(meshProgram_, "uFog"), 60.0f, 250.0f);
  glUniform1f(glGetUniformLocation(meshProgram_, "uUnlit"), 0.0f);

  // Terrain first, one draw per heightfield.
  for (auto* hf : eng.findObjectsOfType<engine::HeightfieldCollider>()) {
    if (hf->columns() < 2 || hf->rows() < 2) continue;
    Terrain& t = terrainFor(*hf);
    const auto& tr = hf->object().transform();
    t.mesh.instances.push_back({Mat4::trs(tr.position(), tr.rotation(), {1, 1, 1}), {1, 1, 1, 1}});
    flush(t.mesh);
  }

  creatures_.update(eng, time);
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
        break;  // the creature renderer's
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
        add(kCylinder,
            Mat4::trs(at + Vec3{0, -0.02f, 0}, Quat::identity(), {r * 2.1f, 0.05f, r * 2.1f}),
            hexColor(0x7FA9B0));
        add(kCylinder, Mat4::trs(at, Quat::identity(), {r * 2, 0.06f, r * 2}), hexColor(0x4E7F8C));
        break;
      }
      case scenes::Appearance::Kind::Road:
        add(kBox,
            Mat4::trs(at + Vec3{0, 0.02f, 0}, o.transform().rotation(), {size.x, 0.04f, size.z}),
            hexColor(0x8C7A5C));
        break;
      case scenes::Appearance::Kind::Vehicle: {
        Quat r = engine::Rigidbody::renderedRotation(o);
        Mat4 m = Mat4::trs(at, r, {1, 1, 1});
        add(kBox, m * Mat4::trs({0, 0.7f, 0}, Quat::identity(), {1.8f, 0.8f, 3.8f}),
            hexColor(0x6B7F3A));
        add(kBox, m * Mat4::trs({0, 1.35f, -0.3f}, Quat::identity(), {1.6f, 0.6f, 1.8f}),
            hexColor(0x58702F));
        for (int w = 0; w < 4; ++w)
          add(kCylinder,
              m * Mat4::trs({w % 2 ? 0.95f : -0.95f, 0.4f, w < 2 ? 1.2f : -1.2f},
                            Quat::angleAxis(90, Vec3::forward()), {0.8f, 0.3f, 0.8f}),
              hexColor(0x2D2A26));
        break;
      }
      case scenes::Appearance::Kind::Block:
        add(kBox, Mat4::trs(col ? col->bounds().center : at, o.transform().rotation(), size),
            hexColor(0x9A8F7E));
        break;
      case scenes::Appearance::Kind::Terrain:
        break;  // drawn from its heightfield above
    }
  }

  // Anything else with a body: guessed from its name, its tag and its collider.
  for (auto* col : eng.findObjectsOfType<engine::Collider>()) {
    if (col->shape() == engine::ColliderShape::Heightfield) continue;
    engine::Object& o = col->object();
    if (creatures_.handles(o.id()) || !drawn.insert(o.id()).second) continue;
    engine::Bounds b = col->bounds();
    Vec3 shift = drawnAt(o) - o.transform().position();
    Vec3 feet{b.center.x + shift.x, b.center.y - b.extents.y + shift.y, b.center.z + shift.z};
    if (col->isTrigger() && propForText(o.name()) != PropKind::Water) continue;
    addProp(o, propForText(o.name()), feet, b.size());
  }
  for (int p = 0; p < kPrimCount; ++p) flush(prims_[p]);
  LightParams light;
  light.eye = eye;
  light.sunDir = kSunDir;
  light.sun = hexColor(0xFFE2B0);
  light.sky = hexColor(0x9CB8D8);
  light.fog = kFog;
  creatures_.draw(viewProj, light);
  lastInstances_ += creatures_.blobs().size();
  lastDrawCalls_ += creatures_.lastDrawCalls();
  for (const FigureBlob& f : creatures_.blobs())
    shadows_.push_back(
        {Mat4::trs(f.at + Vec3{0, 0.04f, 0}, f.facing, {f.halfWidth * 2, 1, f.halfLength * 2}),
         {0, 0, 0, 0.35f}});

  drawSky();
  glUseProgram(meshProgram_);

  // Blob shadows: blended over the ground, no depth writes.
  if (!shadows_.empty()) {
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(-1, -1);
    glUniform1f(glGetUniformLocation(meshProgram_, "uUnlit"), 1.0f);
    prims_[kDisc].instances.swap(shadows_);
    flush(prims_[kDisc]);
    shadows_.clear();
    glDisable(GL_POLYGON_OFFSET_FILL);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
  }
  glBindVertexArray(0);
}

}  // namespace savanna::desktop
