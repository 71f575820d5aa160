/*
 * Supplies the matrix, culling, mesh and shader groundwork for drawing with OpenGL 3.3. Matrices
 * are stored column by column and multiply column vectors, so a projection times a view yields the
 * matrix from which the frustum planes are taken. Meshes go from position and colour to a layout
 * with a face normal, which the attribute setup then describes to GL beside a separate buffer of
 * instance data. Shader sources get a shared header before they are compiled and linked.
 */
#include "app/desktop/Gl.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace savanna::desktop {

using engine::Quat;
using engine::Vec3;

// The columns are the rotated axes, each scaled, then the translation, so a point is scaled first,
// turned next and moved last.
Mat4 Mat4::trs(Vec3 t, Quat q, Vec3 s) {
  Vec3 x = q * Vec3{1, 0, 0}, y = q * Vec3{0, 1, 0}, z = q * Vec3{0, 0, 1};
  Mat4 r;
  r.m = {x.x * s.x, x.y * s.x, x.z * s.x, 0, y.x * s.y, y.y * s.y, y.z * s.y, 0,
         z.x * s.z, z.y * s.z, z.z * s.z, 0, t.x,       t.y,       t.z,       1};
  return r;
}

// `fovY` is in degrees, and depth maps to -1..1. With n 1 and f 3 the depth terms are -2 and -3: z
// -1 gives -1 / 1 = -1, and z -3 gives 3 / 3 = 1.
Mat4 Mat4::perspective(float fovY, float aspect, float n, float f) {
  float t = 1.0f / std::tan(fovY * engine::kDeg2Rad * 0.5f);
  Mat4 p;
  p.m = {t / aspect,          0, 0, 0, 0, t, 0, 0, 0, 0, (f + n) / (n - f), -1, 0, 0,
         2 * f * n / (n - f), 0};
  return p;
}

// The three axes must be unit length and perpendicular, because the rotation is inverted by
// transposing it. A point 10 ahead of the eye lands at z -10.
Mat4 Mat4::view(Vec3 eye, Vec3 r, Vec3 u, Vec3 f) {
  Mat4 v;
  // Rows: right, up, -forward (the eye looks down -z in view space).
  v.m = {r.x,
         u.x,
         -f.x,
         0,
         r.y,
         u.y,
         -f.y,
         0,
         r.z,
         u.z,
         -f.z,
         0,
         -engine::dot(r, eye),
         -engine::dot(u, eye),
         engine::dot(f, eye),
         1};
  return v;
}

Mat4 Mat4::ortho(float l, float r, float b, float t, float n, float f) {
  Mat4 o;
  o.m = {2 / (r - l),
         0,
         0,
         0,
         0,
         2 / (t - b),
         0,
         0,
         0,
         0,
         -2 / (f - n),
         0,
         -(r + l) / (r - l),
         -(t + b) / (t - b),
         -(f + n) / (f - n),
         1};
  return o;
}

// Each plane is the matrix's last row plus or minus another row, in the order left, right, bottom,
// top, near, far; index 3 is w - y >= 0, the top. Normals point inward, and dividing by their
// length makes plane distances true world distances, which the sphere test relies on.
Frustum Frustum::of(const Mat4& vp) {
  Frustum fr;
  for (int i = 0; i < 6; ++i) {
    const int row = i / 2;
    const float sign = i % 2 ? -1.0f : 1.0f;
    float len = 0;
    for (int c = 0; c < 4; ++c) {
      fr.planes[static_cast<size_t>(i)][static_cast<size_t>(c)] =
          vp.at(3, c) + sign * vp.at(row, c);
    }
    auto& p = fr.planes[static_cast<size_t>(i)];
    len = std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
    if (len > 0)
      for (float& v : p) v /= len;
  }
  return fr;
}

bool Frustum::sphereVisible(Vec3 c, float radius) const {
  for (const auto& p : planes)
    if (p[0] * c.x + p[1] * c.y + p[2] * c.z + p[3] < -radius) return false;
  return true;
}

bool Frustum::boxVisible(Vec3 lo, Vec3 hi) const {
  for (const auto& p : planes) {
    // The corner farthest along the plane's normal.
    Vec3 v{p[0] >= 0 ? hi.x : lo.x, p[1] >= 0 ? hi.y : lo.y, p[2] >= 0 ? hi.z : lo.z};
    if (p[0] * v.x + p[1] * v.y + p[2] * v.z + p[3] < 0) return false;
  }
  return true;
}

Mat4 Mat4::operator*(const Mat4& o) const {
  Mat4 r;
  for (int c = 0; c < 4; ++c)
    for (int row = 0; row < 4; ++row) {
      float s = 0;
      for (int k = 0; k < 4; ++k) s += at(row, k) * o.at(k, c);
      r.at(row, c) = s;
    }
  return r;
}

// Divides by w, so projections work as well as plain transforms. When w is almost zero the
// undivided result is returned.
Vec3 Mat4::transformPoint(Vec3 p) const {
  float x = at(0, 0) * p.x + at(0, 1) * p.y + at(0, 2) * p.z + at(0, 3);
  float y = at(1, 0) * p.x + at(1, 1) * p.y + at(1, 2) * p.z + at(1, 3);
  float z = at(2, 0) * p.x + at(2, 1) * p.y + at(2, 2) * p.z + at(2, 3);
  float w = at(3, 0) * p.x + at(3, 1) * p.y + at(3, 2) * p.z + at(3, 3);
  return std::abs(w) > 1e-12f ? Vec3{x / w, y / w, z / w} : Vec3{x, y, z};
}

// Returns the identity for a matrix with no usable pivot, so a caller cannot tell that case from a
// real identity. Swapping up the largest pivot avoids dividing by a tiny number.
Mat4 Mat4::inverse() const {
  // Gauss-Jordan on a 4×8 block.
  float a[4][8];
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) {
      a[r][c] = at(r, c);
      a[r][c + 4] = r == c ? 1.0f : 0.0f;
    }
  for (int c = 0; c < 4; ++c) {
    int pivot = c;
    for (int r = c + 1; r < 4; ++r)
      if (std::abs(a[r][c]) > std::abs(a[pivot][c])) pivot = r;
    if (std::abs(a[pivot][c]) < 1e-12f) return identity();
    if (pivot != c)
      for (int k = 0; k < 8; ++k) std::swap(a[c][k], a[pivot][k]);
    // Copied first, because the loop turns a[c][c] itself into 1 before the rest of the row is
    // divided.
    float d = a[c][c];
    for (int k = 0; k < 8; ++k) a[c][k] /= d;
    for (int r = 0; r < 4; ++r) {
      if (r == c) continue;
      float f = a[r][c];
      for (int k = 0; k < 8; ++k) a[r][k] -= f * a[c][k];
    }
  }
  Mat4 out;
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) out.at(r, c) = a[r][c + 4];
  return out;
}

// Stores each triangle's normal, and with `faceColours` its mean colour, in its last corner, where
// GL's default convention reads flat-shaded values. `indices` is rewritten in place, and a vertex
// is duplicated only when none of the three corners can serve. A triangle without area gets the up
// normal.
void flatFaces(const std::vector<float>& in, std::vector<uint32_t>& indices,
               std::vector<float>& out, bool faceColours) {
  const size_t count = in.size() / 6;
  out.clear();
  out.reserve(count * kMeshStride * 2);
  for (size_t i = 0; i < count; ++i) {
    out.insert(out.end(), in.begin() + static_cast<std::ptrdiff_t>(i * 6),
               in.begin() + static_cast<std::ptrdiff_t>(i * 6 + 6));
    out.insert(out.end(), {0, 0, 0});
  }
  std::vector<bool> taken(count, false);
  auto pos = [&](uint32_t k) {
    return engine::Vec3{out[k * kMeshStride], out[k * kMeshStride + 1], out[k * kMeshStride + 2]};
  };
  auto normalOf = [&](uint32_t k) {
    return engine::Vec3{out[k * kMeshStride + 6], out[k * kMeshStride + 7],
                        out[k * kMeshStride + 8]};
  };
  auto colourOf = [&](uint32_t k) {
    return engine::Vec3{out[k * kMeshStride + 3], out[k * kMeshStride + 4],
                        out[k * kMeshStride + 5]};
  };
  // A colour a vertex already carries for its face, or was made with.
  std::vector<engine::Vec3> made(count);
  // Means are taken from these original colours, as those in `out` may already be overwritten by
  // an earlier face.
  for (size_t i = 0; i < count; ++i) made[i] = colourOf(static_cast<uint32_t>(i));
  for (size_t t = 0; t + 2 < indices.size(); t += 3) {
    uint32_t* tri = &indices[t];
    engine::Vec3 n = engine::cross(pos(tri[1]) - pos(tri[0]), pos(tri[2]) - pos(tri[0]));
    n = n.sqrLength() > 1e-20f ? n.normalized() : engine::Vec3::up();
    const engine::Vec3 mean = (made[tri[0]] + made[tri[1]] + made[tri[2]]) * (1.0f / 3);
    // The corner to end on: a free one, or one already ending a face of this
    // normal; the last corner first, so most triangles keep their order.
    int pick = -1;
    for (int k = 2; k >= 0 && pick < 0; --k) {
      const uint32_t v = tri[k];
      if (!taken[v] || (engine::dot(normalOf(v), n) > 0.9999f &&
                        (!faceColours || (colourOf(v) - mean).sqrLength() < 1e-10f)))
        pick = k;
    }
    if (pick < 0) {
      const auto copy = static_cast<uint32_t>(out.size() / kMeshStride);
      out.insert(out.end(), out.begin() + static_cast<std::ptrdiff_t>(tri[2] * kMeshStride),
                 out.begin() + static_cast<std::ptrdiff_t>(tri[2] * kMeshStride + kMeshStride));
      taken.push_back(false);
      made.push_back(made[tri[2]]);
      tri[2] = copy;
      pick = 2;
    }
    // Rotating the corners keeps the winding.
    while (pick != 2) {
      // One turn makes (a, b, c) into (c, a, b), so a pick of 1 needs one turn and a pick of 0
      // needs two.
      std::rotate(tri, tri + 2, tri + 3);
      pick = (pick + 1) % 3;
    }
    taken[tri[2]] = true;
    float* dst = &out[tri[2] * kMeshStride];
    dst[6] = n.x;
    dst[7] = n.y;
    dst[8] = n.z;
    if (faceColours) {
      dst[3] = mean.x;
      dst[4] = mean.y;
      dst[5] = mean.z;
    }
  }
}

// Expects the vertex array and the mesh's buffer to be bound already. Locations 2 to 6 are left
// for the instance data.
void bindMeshAttributes() {
  constexpr GLsizei kStride = kMeshStride * sizeof(float);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, kStride, nullptr);
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, kStride,
                        reinterpret_cast<void*>(3 * sizeof(float)));
  glEnableVertexAttribArray(7);
  glVertexAttribPointer(7, 3, GL_FLOAT, GL_FALSE, kStride,
                        reinterpret_cast<void*>(6 * sizeof(float)));
}

// Five groups of four floats fill locations 2 to 6; group 3 goes to location 5 at byte 48. The
// divisor advances them once per instance instead of per vertex. The instance buffer stays bound
// afterwards.
void bindInstanceAttributes(GLuint instanceVbo) {
  glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
  constexpr GLsizei kStride = 20 * sizeof(float);
  for (int c = 0; c < 5; ++c) {
    auto loc = static_cast<GLuint>(2 + c);
    glEnableVertexAttribArray(loc);
    glVertexAttribPointer(loc, 4, GL_FLOAT, GL_FALSE, kStride,
                          reinterpret_cast<void*>(static_cast<uintptr_t>(c * 4 * sizeof(float))));
    glVertexAttribDivisor(loc, 1);
  }
}

std::string_view shaderVersionLine() {
  return "#version 330 core\n";
}

namespace {

// The version line must come first in a shader, so `body` must not bring its own. Returns 0 with
// the log in `error` on failure.
GLuint compile(GLenum type, std::string_view body, std::string& error) {
  std::string src(shaderVersionLine());
  src += "precision highp float;\n";
  src += body;
  GLuint s = glCreateShader(type);
  const char* p = src.c_str();
  glShaderSource(s, 1, &p, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    GLint len = 0;
    glGetShaderiv(s, GL_INFO_LOG_LENGTH, &len);
    std::vector<char> log(static_cast<size_t>(len) + 1);
    glGetShaderInfoLog(s, len, nullptr, log.data());
    error =
        std::string(type == GL_VERTEX_SHADER ? "vertex" : "fragment") + " shader: " + log.data();
    glDeleteShader(s);
    return 0;
  }
  return s;
}

}  // namespace

GLuint buildProgram(std::string_view vertex, std::string_view fragment, std::string& error) {
  GLuint vs = compile(GL_VERTEX_SHADER, vertex, error);
  if (!vs) return 0;
  GLuint fs = compile(GL_FRAGMENT_SHADER, fragment, error);
  if (!fs) {
    glDeleteShader(vs);
    return 0;
  }
  GLuint p = glCreateProgram();
  glAttachShader(p, vs);
  glAttachShader(p, fs);
  glLinkProgram(p);
  // Deleting an attached shader only marks it; GL frees it once the program is gone.
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = 0;
  glGetProgramiv(p, GL_LINK_STATUS, &ok);
  if (!ok) {
    char log[1024] = {};
    glGetProgramInfoLog(p, sizeof log, nullptr, log);
    error = std::string("link: ") + log;
    glDeleteProgram(p);
    return 0;
  }
  return p;
}

}  // namespace savanna::desktop
