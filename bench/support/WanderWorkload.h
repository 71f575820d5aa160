// The "wander" workload shared by the benchmark programs: its constants, the
// ground, the spawn, the per-step decision of one creature, the run checks,
// and the run written directly on Bullet that every wander figure is quoted
// beside.
//
//   ground    257 × 257 samples 1 m apart centred on the origin,
//             h(x, z) = 0.5 · sin(0.1 x) · cos(0.13 z)
//   creatures upright capsules (radius 0.4 m, 1.2 m tall), spawned on a
//             jittered grid over ±120 m
//   per step  count down the timer; at zero pick a target within ±12 m
//             (clamped to ±120 m) and an interval of 2–5 s; cast a ray 4 m
//             ahead from the centre, ignoring itself, and sidestep 90° for
//             the step on a hit; horizontal velocity 2 m/s towards the
//             target (0 within 0.5 m), vertical from gravity (9.8 m/s²)
//   random    x ← 1664525 x + 1013904223; the spawn stream seeded 12345,
//             creature i's stream seeded 12345 + 7919 (i + 1)
//   timing    60 warm-up steps, 600 timed steps; the median wall time per step
//   checks    mean height of a creature's centre above the ground 0.6 ± 0.1 m,
//             mean speed of the creatures walking at least 1 m/s
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace benchutil::wander {

inline constexpr float kStep = 1.0f / 60.0f;
inline constexpr int kSamples = 257;
inline constexpr float kHalfSize = 128.0f;
inline constexpr float kSpawnHalf = 120.0f;
inline constexpr float kRadius = 0.4f;
inline constexpr float kHeight = 1.2f;
inline constexpr float kSpeed = 2.0f;
inline constexpr float kRayLength = 4.0f;
inline constexpr float kGravity = 9.8f;
inline constexpr int kWarmUp = 60;
inline constexpr int kTimed = 600;

[[nodiscard]] inline float groundHeight(float x, float z) {
  return 0.5f * std::sin(0.1f * x) * std::cos(0.13f * z);
}

struct Lcg {
  uint32_t x;
  float unit() {
    x = 1664525u * x + 1013904223u;
    return static_cast<float>(x) / 4294967296.0f;
  }
  float range(float lo, float hi) { return lo + (hi - lo) * unit(); }
};

struct V3 {
  float x = 0, y = 0, z = 0;
};

// One creature's mind; its body lives in whichever world runs it.
struct Mind {
  Lcg rng{0};
  float timer = 0.0f;
  V3 target;
  V3 heading{0, 0, 1};
  V3 lastPosition;
  bool walking = false;
};

struct Spawn {
  std::vector<V3> positions;  // capsule centres
  std::vector<Mind> minds;
};

// N creatures on the jittered grid, their centres just above the ground.
[[nodiscard]] Spawn spawnCreatures(int n);
// The ground's samples, row by row.
[[nodiscard]] std::vector<float> groundSamples();

// The decision of one creature for this step; returns the horizontal
// velocity. `blocked(from, dir)` answers the ray ahead.
template <class Ray>
V3 think(Mind& c, V3 pos, Ray&& blocked) {
  c.timer -= kStep;
  if (c.timer <= 0.0f) {
    c.target.x = std::clamp(pos.x + c.rng.range(-12, 12), -kSpawnHalf, kSpawnHalf);
    c.target.z = std::clamp(pos.z + c.rng.range(-12, 12), -kSpawnHalf, kSpawnHalf);
    c.timer = c.rng.range(2, 5);
  }
  float dx = c.target.x - pos.x, dz = c.target.z - pos.z;
  float d = std::sqrt(dx * dx + dz * dz);
  c.walking = d > 0.5f;
  if (c.walking) c.heading = {dx / d, 0, dz / d};
  V3 dir = c.heading;
  if (blocked(pos, c.heading)) dir = {c.heading.z, 0, -c.heading.x};  // sidestep to the right
  if (!c.walking) return {};
  return {dir.x * kSpeed, 0, dir.z * kSpeed};
}

// Height above the ground and walking speed, over the timed steps.
struct Checks {
  double heightSum = 0;
  long heightCount = 0;
  double speedSum = 0;
  long speedCount = 0;
  // `centreHeight`: how far the creature's centre sits above its position's y
  // (0 when the position is the centre).
  void add(Mind& c, V3 pos, float centreHeight = 0.0f) {
    heightSum += pos.y + centreHeight - groundHeight(pos.x, pos.z);
    ++heightCount;
    if (c.walking) {
      float dx = pos.x - c.lastPosition.x, dz = pos.z - c.lastPosition.z;
      speedSum += std::sqrt(dx * dx + dz * dz) / kStep;
      ++speedCount;
    }
    c.lastPosition = pos;
  }
  [[nodiscard]] double height() const { return heightCount ? heightSum / heightCount : 0; }
  [[nodiscard]] double speed() const { return speedCount ? speedSum / speedCount : 0; }
  [[nodiscard]] bool pass() const { return std::fabs(height() - 0.6) <= 0.1 && speed() >= 1.0; }
};

struct Result {
  double medianMs = 0;
  Checks checks;
};

[[nodiscard]] double median(std::vector<double> v);

// The workload written directly on Bullet: dynamic capsules and one rayTest
// each per step.
[[nodiscard]] Result runRawBullet(int n);

}  // namespace benchutil::wander
