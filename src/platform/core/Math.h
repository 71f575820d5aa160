// Small vector maths for transforms, UI and gameplay: Vec2, Vec3, Quat, Mat4,
// Color, Rect and the scalar helpers scripts use (clamp, lerp, move-towards...).
//
// Conventions: y is up, z is forward, x is right (left-handed, like most game
// editors). Angles in the public API are in degrees. Euler angles apply
// z, then x, then y (roll, pitch, yaw), so `fromEuler(pitch, yaw, 0)` is a
// camera that yaws around the world up and pitches around its own right.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace engine {

inline constexpr float kPi = 3.14159265358979323846f;
inline constexpr float kDeg2Rad = kPi / 180.0f;
inline constexpr float kRad2Deg = 180.0f / kPi;
inline constexpr float kEpsilon = 1e-6f;

[[nodiscard]] inline float clampf(float v, float lo, float hi) {
  return std::clamp(v, lo, hi);
}
[[nodiscard]] inline float clamp01(float v) {
  return std::clamp(v, 0.0f, 1.0f);
}
[[nodiscard]] inline float lerpf(float a, float b, float t) {
  return a + (b - a) * clamp01(t);
}
[[nodiscard]] inline float moveTowards(float current, float target, float maxDelta) {
  if (std::fabs(target - current) <= maxDelta) return target;
  return current + (target > current ? maxDelta : -maxDelta);
}
// Smallest signed difference between two angles in degrees, in (-180, 180].
[[nodiscard]] inline float deltaAngle(float current, float target) {
  float d = std::fmod(target - current, 360.0f);
  if (d > 180.0f) d -= 360.0f;
  if (d <= -180.0f) d += 360.0f;
  return d;
}
// Frame-rate independent exponential approach used for damped parameters:
// critically damped spring with the given smoothing time.
[[nodiscard]] float smoothDamp(float current, float target, float& velocity, float smoothTime,
                               float deltaTime);
// A 64-bit result brought into the int range, sticking at its ends instead of
// wrapping round (stored counts and balances are ints).
[[nodiscard]] constexpr int saturateToInt(int64_t value) {
  return static_cast<int>(
      std::clamp<int64_t>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}
[[nodiscard]] inline bool approximately(float a, float b) {
  return std::fabs(a - b) <= std::max(1e-6f * std::max(std::fabs(a), std::fabs(b)), 1e-6f);
}

struct Vec2 {
  float x = 0, y = 0;
  constexpr Vec2() = default;
  constexpr Vec2(float x_, float y_) : x(x_), y(y_) {}
  constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
  constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
  constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
  constexpr Vec2 operator/(float s) const { return {x / s, y / s}; }
  constexpr Vec2 operator-() const { return {-x, -y}; }
  Vec2& operator+=(Vec2 o) {
    x += o.x;
    y += o.y;
    return *this;
  }
  Vec2& operator-=(Vec2 o) {
    x -= o.x;
    y -= o.y;
    return *this;
  }
  constexpr bool operator==(const Vec2&) const = default;
  [[nodiscard]] float length() const { return std::sqrt(x * x + y * y); }
  [[nodiscard]] Vec2 normalized() const {
    float l = length();
    return l > kEpsilon ? *this / l : Vec2{};
  }
};

struct Vec3 {
  float x = 0, y = 0, z = 0;
  constexpr Vec3() = default;
  constexpr Vec3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}
  constexpr Vec3 operator+(Vec3 o) const { return {x + o.x, y + o.y, z + o.z}; }
  constexpr Vec3 operator-(Vec3 o) const { return {x - o.x, y - o.y, z - o.z}; }
  constexpr Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
  constexpr Vec3 operator/(float s) const { return {x / s, y / s, z / s}; }
  constexpr Vec3 operator-() const { return {-x, -y, -z}; }
  Vec3& operator+=(Vec3 o) {
    x += o.x;
    y += o.y;
    z += o.z;
    return *this;
  }
  Vec3& operator-=(Vec3 o) {
    x -= o.x;
    y -= o.y;
    z -= o.z;
    return *this;
  }
  Vec3& operator*=(float s) {
    x *= s;
    y *= s;
    z *= s;
    return *this;
  }
  constexpr bool operator==(const Vec3&) const = default;

  [[nodiscard]] float length() const { return std::sqrt(x * x + y * y + z * z); }
  [[nodiscard]] constexpr float sqrLength() const { return x * x + y * y + z * z; }
  [[nodiscard]] Vec3 normalized() const {
    float l = length();
    return l > kEpsilon ? *this / l : Vec3{};
  }

  static constexpr Vec3 zero() { return {0, 0, 0}; }
  static constexpr Vec3 one() { return {1, 1, 1}; }
  static constexpr Vec3 up() { return {0, 1, 0}; }
  static constexpr Vec3 down() { return {0, -1, 0}; }
  static constexpr Vec3 forward() { return {0, 0, 1}; }
  static constexpr Vec3 back() { return {0, 0, -1}; }
  static constexpr Vec3 right() { return {1, 0, 0}; }
  static constexpr Vec3 left() { return {-1, 0, 0}; }
};

inline constexpr Vec3 operator*(float s, Vec3 v) {
  return v * s;
}
[[nodiscard]] inline constexpr float dot(Vec3 a, Vec3 b) {
  return a.x * b.x + a.y * b.y + a.z * b.z;
}
[[nodiscard]] inline constexpr Vec3 cross(Vec3 a, Vec3 b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
[[nodiscard]] inline constexpr Vec3 scale(Vec3 a, Vec3 b) {
  return {a.x * b.x, a.y * b.y, a.z * b.z};
}
[[nodiscard]] inline float distance(Vec3 a, Vec3 b) {
  return (a - b).length();
}
[[nodiscard]] inline Vec3 lerp(Vec3 a, Vec3 b, float t) {
  return a + (b - a) * clamp01(t);
}
[[nodiscard]] inline Vec3 project(Vec3 v, Vec3 onNormal) {
  float s = onNormal.sqrLength();
  return s < kEpsilon ? Vec3{} : onNormal * (dot(v, onNormal) / s);
}
[[nodiscard]] inline Vec3 projectOnPlane(Vec3 v, Vec3 planeNormal) {
  return v - project(v, planeNormal);
}
// Unsigned angle between two vectors in degrees.
[[nodiscard]] float angleBetween(Vec3 a, Vec3 b);
[[nodiscard]] Vec3 moveTowards(Vec3 current, Vec3 target, float maxDistance);

struct Quat {
  float x = 0, y = 0, z = 0, w = 1;
  constexpr Quat() = default;
  constexpr Quat(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
  constexpr bool operator==(const Quat&) const = default;

  static constexpr Quat identity() { return {}; }
  // Rotation of `degrees` around `axis` (normalised inside).
  [[nodiscard]] static Quat angleAxis(float degrees, Vec3 axis);
  // Degrees, applied z then x then y.
  [[nodiscard]] static Quat fromEuler(float pitch, float yaw, float roll);
  [[nodiscard]] static Quat fromEuler(Vec3 e) { return fromEuler(e.x, e.y, e.z); }
  // Rotation whose forward is `forward` and whose up is as close to `up` as possible.
  [[nodiscard]] static Quat lookRotation(Vec3 forward, Vec3 up = Vec3::up());
  // Rotation taking direction `from` onto direction `to`.
  [[nodiscard]] static Quat fromToRotation(Vec3 from, Vec3 to);

  // Euler angles in degrees, each in [0, 360).
  [[nodiscard]] Vec3 euler() const;
  [[nodiscard]] Quat normalized() const;
  [[nodiscard]] constexpr Quat inverse() const { return {-x, -y, -z, w}; }
  [[nodiscard]] Quat operator*(const Quat& o) const;
  [[nodiscard]] Vec3 operator*(Vec3 v) const;
};

[[nodiscard]] Quat slerp(Quat a, Quat b, float t);
[[nodiscard]] float angleBetween(Quat a, Quat b);
[[nodiscard]] Quat rotateTowards(Quat from, Quat to, float maxDegrees);

// An affine 4x4 matrix, row-major, acting on column vectors: a point p maps
// to M * (p, 1). trs() is translate * rotate * scale, so a child's world
// matrix is parentWorld * childLocal.
struct Mat4 {
  float m[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};

  static constexpr Mat4 identity() { return {}; }
  [[nodiscard]] static Mat4 trs(Vec3 t, Quat r, Vec3 s);
  [[nodiscard]] Mat4 operator*(const Mat4& o) const;
  [[nodiscard]] Vec3 multiplyPoint(Vec3 p) const;
  [[nodiscard]] Vec3 multiplyVector(Vec3 v) const;
};

struct Color {
  float r = 1, g = 1, b = 1, a = 1;
  constexpr bool operator==(const Color&) const = default;
  static constexpr Color white() { return {1, 1, 1, 1}; }
  static constexpr Color black() { return {0, 0, 0, 1}; }
  static constexpr Color clear() { return {0, 0, 0, 0}; }
};

struct Rect {
  float x = 0, y = 0, width = 0, height = 0;
  constexpr bool operator==(const Rect&) const = default;
  [[nodiscard]] constexpr bool contains(Vec2 p) const {
    return p.x >= x && p.y >= y && p.x < x + width && p.y < y + height;
  }
};

}  // namespace engine
