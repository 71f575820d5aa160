/*
 * Works out the rotations, easing steps and matrices behind transforms. Angles, axes and
 * directions become quaternions, slerp and rotateTowards blend those, and trs combines one with a
 * position and a scale into a matrix. No state is kept here: smoothDamp's velocity belongs to the
 * caller, who must pass the same variable on each step. Rotating a vector and slerp both expect
 * unit quaternions.
 */
#include "platform/core/Math.h"

namespace engine {

float smoothDamp(float current, float target, float& velocity, float smoothTime, float deltaTime) {
  // The floor keeps omega finite: a smoothTime of 0 gives 20000 instead of a division by zero.
  smoothTime = std::max(0.0001f, smoothTime);
  float omega = 2.0f / smoothTime;
  float x = omega * deltaTime;
  // Polynomial approximation of exp(-x), accurate for the small x of a frame.
  float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
  float change = current - target;
  float temp = (velocity + omega * change) * deltaTime;
  velocity = (velocity - omega * temp) * decay;
  float result = target + (change + temp) * decay;
  // Never overshoot the target.
  if ((target - current > 0.0f) == (result > target)) {
    result = target;
    // With result already set to target the quotient is zero, so the motion comes to rest; the
    // test avoids 0 / 0 on a zero time step.
    velocity = deltaTime > 0 ? (result - target) / deltaTime : 0.0f;
  }
  return result;
}

float angleBetween(Vec3 a, Vec3 b) {
  float d = std::sqrt(a.sqrLength() * b.sqrLength());
  // A zero vector has no direction, so its angle to anything counts as 0.
  if (d < 1e-15f) return 0.0f;
  // Rounding can push the quotient slightly past 1, where acos would return NaN.
  return std::acos(clampf(dot(a, b) / d, -1.0f, 1.0f)) * kRad2Deg;
}

Vec3 moveTowards(Vec3 current, Vec3 target, float maxDistance) {
  Vec3 d = target - current;
  float len = d.length();
  // Landing exactly on the target stops jitter around it, and the second test prevents dividing by
  // a length near zero.
  if (len <= maxDistance || len < kEpsilon) return target;
  return current + d / len * maxDistance;
}

Quat Quat::angleAxis(float degrees, Vec3 axis) {
  Vec3 n = axis.normalized();
  // A quaternion holds the sine and cosine of half the angle: 90 degrees about up gives y and w of
  // about 0.707.
  float half = degrees * kDeg2Rad * 0.5f;
  float s = std::sin(half);
  return {n.x * s, n.y * s, n.z * s, std::cos(half)};
}

Quat Quat::fromEuler(float pitch, float yaw, float roll) {
  // q = qy * qx * qz: roll first, then pitch, then yaw.
  return angleAxis(yaw, Vec3::up()) * angleAxis(pitch, Vec3::right()) *
         angleAxis(roll, Vec3::forward());
}

Quat Quat::operator*(const Quat& o) const {
  return {w * o.x + x * o.w + y * o.z - z * o.y, w * o.y - x * o.z + y * o.w + z * o.x,
          w * o.z + x * o.y - y * o.x + z * o.w, w * o.w - x * o.x - y * o.y - z * o.z};
}

// Expands q * v * inverse(q) into two cross products, which holds for unit quaternions. With 90
// degrees about up, forward (0, 0, 1) gives t = (1.414, 0, 0) and ends as right, (1, 0, 0).
Vec3 Quat::operator*(Vec3 v) const {
  Vec3 u{x, y, z};
  Vec3 t = cross(u, v) * 2.0f;
  return v + t * w + cross(u, t);
}

Quat Quat::normalized() const {
  float l = std::sqrt(x * x + y * y + z * z + w * w);
  if (l < kEpsilon) return identity();
  return {x / l, y / l, z / l, w / l};
}

Vec3 Quat::euler() const {
  // Inverse of fromEuler's y * x * z order.
  Quat q = normalized();
  float sinPitch = 2.0f * (q.w * q.x - q.y * q.z);
  float pitch, yaw, roll;
  // Looking straight up or down, yaw and roll turn about the same axis and cannot be told apart,
  // so roll is set to 0 and yaw takes the whole turn.
  if (std::fabs(sinPitch) >= 0.99999f) {
    pitch = std::copysign(kPi / 2, sinPitch);
    yaw = std::atan2(-2.0f * (q.x * q.z - q.w * q.y), 1.0f - 2.0f * (q.y * q.y + q.z * q.z));
    roll = 0.0f;
  } else {
    pitch = std::asin(sinPitch);
    yaw = std::atan2(2.0f * (q.x * q.z + q.w * q.y), 1.0f - 2.0f * (q.x * q.x + q.y * q.y));
    roll = std::atan2(2.0f * (q.x * q.y + q.w * q.z), 1.0f - 2.0f * (q.x * q.x + q.z * q.z));
  }
  auto wrap = [](float deg) {
    float r = std::fmod(deg, 360.0f);
    if (r < 0) r += 360.0f;
    // A tiny negative angle plus 360 can round to exactly 360, which must become 0 to stay inside
    // the range.
    if (r >= 360.0f) r -= 360.0f;
    return r;
  };
  return {wrap(pitch * kRad2Deg), wrap(yaw * kRad2Deg), wrap(roll * kRad2Deg)};
}

Quat Quat::lookRotation(Vec3 forward, Vec3 up) {
  Vec3 f = forward.normalized();
  if (f.sqrLength() < kEpsilon) return identity();
  Vec3 r = cross(up, f);
  if (r.sqrLength() < kEpsilon) {
    // Looking straight along `up`: any right vector perpendicular to forward will do.
    r = cross(std::fabs(f.x) < 0.9f ? Vec3::right() : Vec3::forward(), f);
  }
  r = r.normalized();
  Vec3 u = cross(f, r);
  // Rotation matrix with columns r, u, f to quaternion.
  float m00 = r.x, m01 = u.x, m02 = f.x;
  float m10 = r.y, m11 = u.y, m12 = f.y;
  float m20 = r.z, m21 = u.z, m22 = f.z;
  float trace = m00 + m11 + m22;
  Quat q;
  // The branches pick a component that is well away from zero, because the other three are divided
  // by s, four times that component. For the identity matrix the trace is 3, s is 4 and w is 1.
  if (trace > 0.0f) {
    float s = std::sqrt(trace + 1.0f) * 2.0f;
    q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25f * s};
  } else if (m00 > m11 && m00 > m22) {
    float s = std::sqrt(1.0f + m00 - m11 - m22) * 2.0f;
    q = {0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
  } else if (m11 > m22) {
    float s = std::sqrt(1.0f + m11 - m00 - m22) * 2.0f;
    q = {(m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s};
  } else {
    float s = std::sqrt(1.0f + m22 - m00 - m11) * 2.0f;
    q = {(m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s};
  }
  return q.normalized();
}

Quat Quat::fromToRotation(Vec3 from, Vec3 to) {
  Vec3 a = from.normalized(), b = to.normalized();
  float d = dot(a, b);
  if (d >= 1.0f - 1e-6f) return identity();
  // For opposite directions the cross product vanishes, so this makes a half turn about some axis
  // perpendicular to a; the second choice serves when a lies along right.
  if (d <= -1.0f + 1e-6f) {
    Vec3 axis = cross(Vec3::right(), a);
    if (axis.sqrLength() < kEpsilon) axis = cross(Vec3::up(), a);
    return angleAxis(180.0f, axis);
  }
  Vec3 c = cross(a, b);
  // Normalising (cross, 1 + dot) yields the half angle without trigonometry. From right to up it
  // is (0, 0, 1, 1), or 90 degrees about forward.
  return Quat{c.x, c.y, c.z, 1.0f + d}.normalized();
}

Quat slerp(Quat a, Quat b, float t) {
  t = clamp01(t);
  float d = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
  // q and -q are the same rotation; flipping one makes the blend take the shorter way round.
  if (d < 0.0f) {
    b = {-b.x, -b.y, -b.z, -b.w};
    d = -d;
  }
  // For nearly equal rotations sin(theta) is too close to zero to divide by, so a straight blend
  // is normalised instead.
  if (d > 0.9995f) {
    return Quat{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t,
                a.w + (b.w - a.w) * t}
        .normalized();
  }
  float theta = std::acos(d);
  float s = std::sin(theta);
  float wa = std::sin((1 - t) * theta) / s, wb = std::sin(t * theta) / s;
  return {a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb};
}

float angleBetween(Quat a, Quat b) {
  // The dot product is the cosine of half the angle, and its absolute value makes q and -q count
  // as equal.
  float d = std::fabs(a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w);
  return d >= 1.0f ? 0.0f : 2.0f * std::acos(std::min(d, 1.0f)) * kRad2Deg;
}

Quat rotateTowards(Quat from, Quat to, float maxDegrees) {
  float angle = angleBetween(from, to);
  if (angle < 1e-4f) return to;
  // A limit of 30 degrees on a 90 degree gap gives t = 1/3. A negative limit is clamped to 0 by
  // slerp, so nothing turns.
  return slerp(from, to, std::min(1.0f, maxDegrees / angle));
}

Mat4 Mat4::trs(Vec3 t, Quat r, Vec3 s) {
  const Vec3 cx = r * Vec3{s.x, 0, 0};
  const Vec3 cy = r * Vec3{0, s.y, 0};
  const Vec3 cz = r * Vec3{0, 0, s.z};
  // Starts as identity, which supplies the bottom row 0, 0, 0, 1 that the loop leaves alone.
  Mat4 out;
  const Vec3 cols[4] = {cx, cy, cz, t};
  for (int c = 0; c < 4; ++c) {
    out.m[0][c] = cols[c].x;
    out.m[1][c] = cols[c].y;
    out.m[2][c] = cols[c].z;
  }
  return out;
}

// The product applies o first, then this matrix.
Mat4 Mat4::operator*(const Mat4& o) const {
  Mat4 out;
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c) {
      float v = 0.0f;
      for (int k = 0; k < 4; ++k) v += m[r][k] * o.m[k][c];
      out.m[r][c] = v;
    }
  }
  return out;
}

Vec3 Mat4::multiplyPoint(Vec3 p) const {
  return {m[0][0] * p.x + m[0][1] * p.y + m[0][2] * p.z + m[0][3],
          m[1][0] * p.x + m[1][1] * p.y + m[1][2] * p.z + m[1][3],
          m[2][0] * p.x + m[2][1] * p.y + m[2][2] * p.z + m[2][3]};
}

// Leaves out the translation column, so directions and offsets are rotated and scaled but not
// moved.
Vec3 Mat4::multiplyVector(Vec3 v) const {
  return {m[0][0] * v.x + m[0][1] * v.y + m[0][2] * v.z,
          m[1][0] * v.x + m[1][1] * v.y + m[1][2] * v.z,
          m[2][0] * v.x + m[2][1] * v.y + m[2][2] * v.z};
}

}  // namespace engine
