// Small OpenGL helpers for the desktop renderer: 4×4 matrices, shader programs
// written within what OpenGL ES 3.0 also accepts (the version line is added
// per platform), and vertex buffers.
#pragma once

#include <epoxy/gl.h>

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Math.h"

namespace savanna::desktop {

// Column-major, as OpenGL reads it.
struct Mat4 {
  std::array<float, 16> m{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

  [[nodiscard]] static Mat4 identity() { return {}; }
  // Translation · rotation · scale.
  [[nodiscard]] static Mat4 trs(engine::Vec3 t, engine::Quat r, engine::Vec3 s);
  [[nodiscard]] static Mat4 perspective(float fovYDegrees, float aspect, float nearZ, float farZ);
  // The view of an eye at `eye` with these right/up/forward axes; forward
  // looks into the screen whatever the handedness of the world.
  [[nodiscard]] static Mat4 view(engine::Vec3 eye, engine::Vec3 right, engine::Vec3 up,
                                 engine::Vec3 forward);
  // An orthographic projection of the box [l, r] × [b, t] × [-n, -f] in view space.
  [[nodiscard]] static Mat4 ortho(float l, float r, float b, float t, float n, float f);
  [[nodiscard]] Mat4 operator*(const Mat4& o) const;
  [[nodiscard]] engine::Vec3 transformPoint(engine::Vec3 p) const;
  [[nodiscard]] Mat4 inverse() const;
  float& at(int row, int col) { return m[col * 4 + row]; }
  [[nodiscard]] float at(int row, int col) const { return m[col * 4 + row]; }
};

// The six planes of a view-projection's frustum, for culling what lies
// wholly outside it.
struct Frustum {
  std::array<std::array<float, 4>, 6> planes{};

  [[nodiscard]] static Frustum of(const Mat4& viewProj);
  [[nodiscard]] bool sphereVisible(engine::Vec3 centre, float radius) const;
  [[nodiscard]] bool boxVisible(engine::Vec3 lo, engine::Vec3 hi) const;
};

// Vertices as the mesh programs read them: position, colour, and the normal
// of the face this vertex is the last corner of (floats each).
constexpr int kMeshStride = 9;

// Turns a mesh of position and colour vertices (6 floats each) and its
// triangles into that layout, giving every triangle a last corner of its own:
// a vertex is shared by faces that agree on their normal and copied where
// they do not. Lighting is then worked out once per face in the vertex stage
// and read flat across it. Triangles keep their winding. With `faceColours`
// the last corner also carries the mean of its face's colours, for meshes
// coloured flat per face.
void flatFaces(const std::vector<float>& in, std::vector<uint32_t>& indices,
               std::vector<float>& out, bool faceColours = false);
// Those attributes (locations 0, 1 and 7) from the bound array buffer.
void bindMeshAttributes();

// Per-instance attributes of the mesh programs, read from `instanceVbo` into
// the bound vertex array: a model matrix (locations 2-5) and a tint (6).
void bindInstanceAttributes(GLuint instanceVbo);

// A linked program; 0 (and `error` set) when compiling or linking failed.
// `vertex` and `fragment` are shader bodies without a version line.
GLuint buildProgram(std::string_view vertex, std::string_view fragment, std::string& error);
// "#version 330 core" on the desktop; a phone host uses "#version 300 es".
[[nodiscard]] std::string_view shaderVersionLine();

}  // namespace savanna::desktop
