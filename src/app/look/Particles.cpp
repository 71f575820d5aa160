/*
 * Simulates short-lived effects in three lists: particles, tracers and scorch marks. The effect
 * methods fill in particles with random variation and hand them to spawn, which enforces the
 * budget, while tracers and scorches have fixed caps of their own. Once per step, update ages the
 * three lists, moves the particles and removes what has outlived its life. The random state is a
 * member, so the same calls in the same order give the same effects.
 */
#include "app/look/Particles.h"

#include <algorithm>
#include <cmath>

namespace savanna::look {

using engine::Color;
using engine::Vec3;

namespace {

Color lerp(Color a, Color b, float t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t,
          a.a + (b.a - a.a) * t};
}

constexpr Color kDust{0.80f, 0.69f, 0.48f, 0.55f};
constexpr size_t kMaxScorches = 8;
constexpr size_t kMaxTracers = 64;

}  // namespace

Color Particle::color() const {
  return lerp(color0, color1, std::clamp(t(), 0.0f, 1.0f));
}

// Holds 0.7 for the first 60% of the life, then falls in a straight line to 0. With a life of 12
// the fade starts at 7.2, and at age 9.6 half of it is done, giving 0.35.
float Scorch::opacity() const {
  const float fadeFrom = life * 0.6f;
  if (age <= fadeFrom) return 0.7f;
  return 0.7f * std::max(0.0f, 1.0f - (age - fadeFrom) / (life - fadeFrom));
}

// A xorshift step: the seed must not be zero, or it would stay zero for good. The low 24 bits fit
// a float exactly, and the result can be 0 as well as 1.
float Particles::rand01() {
  seed_ ^= seed_ << 13;
  seed_ ^= seed_ >> 17;
  seed_ ^= seed_ << 5;
  return static_cast<float>(seed_ & 0xFFFFFF) / static_cast<float>(0xFFFFFF);
}

// The cone is the size of a random offset added to the direction, not an angle; above 1 it can
// outweigh a unit direction. If the two nearly cancel out, up is used rather than normalizing a
// near-zero vector.
Vec3 Particles::spread(Vec3 dir, float cone) {
  Vec3 r{range(-1, 1), range(-1, 1), range(-1, 1)};
  Vec3 d = dir + r * cone;
  return d.sqrLength() > 1e-6f ? d.normalized() : Vec3::up();
}

// At a full budget the new particle is dropped and the old ones live on, so what an effect spawns
// first has the best chance of being seen.
bool Particles::spawn(const Particle& p) {
  if (live_.size() >= budget_) return false;
  live_.push_back(p);
  return true;
}

void Particles::clear() {
  live_.clear();
  tracers_.clear();
  scorches_.clear();
}

void Particles::update(float dt) {
  if (dt <= 0) return;
  for (Particle& p : live_) {
    p.age += dt;
    p.velocity.y += p.gravity * dt;
    // The clamp stops a long step from turning the velocity round: drag 3 over 0.5 s would give a
    // factor of -0.5, and gives 0 instead.
    p.velocity = p.velocity * std::max(0.0f, 1.0f - p.drag * dt);
    p.position = p.position + p.velocity * dt;
    // Without a ground function, debris falls on until its life ends.
    if (p.solid && ground_) {
      float g = ground_(groundUser_, p.position.x, p.position.z);
      if (p.position.y < g) {
        p.position.y = g;
        p.velocity = {};
        // With its gravity left on, a resting piece would gather speed again and be caught anew on
        // the next step.
        p.gravity = 0;
      }
    }
  }
  std::erase_if(live_, [](const Particle& p) { return p.age >= p.life; });
  for (Tracer& t : tracers_) t.age += dt;
  std::erase_if(tracers_, [](const Tracer& t) { return t.age >= t.life; });
  for (Scorch& s : scorches_) s.age += dt;
  std::erase_if(scorches_, [](const Scorch& s) { return s.age >= s.life; });
}

void Particles::dust(Vec3 at, float strength) {
  // The count grows with strength: 0 gives 2 puffs, 1 gives 5 and 1.5 gives 7, and 8 is the most.
  const int n = std::clamp(static_cast<int>(std::lround(2 + 3 * strength)), 1, 8);
  for (int i = 0; i < n; ++i) {
    Particle p;
    p.position = at + Vec3{range(-0.15f, 0.15f), 0.05f, range(-0.15f, 0.15f)};
    p.velocity =
        Vec3{range(-0.6f, 0.6f), range(0.3f, 0.9f) * (0.6f + strength), range(-0.6f, 0.6f)};
    p.life = range(0.6f, 1.1f);
    p.size0 = 0.25f + 0.15f * strength;
    p.size1 = 0.9f + 0.6f * strength;
    p.drag = 1.6f;
    p.gravity = -0.2f;
    p.color0 = kDust;
    p.color1 = {kDust.r, kDust.g, kDust.b, 0};
    spawn(p);
  }
}

void Particles::hitBurst(Vec3 at, Vec3 normal, Color fur) {
  Vec3 n = normal.sqrLength() > 1e-6f ? normal.normalized() : Vec3::up();
  for (int i = 0; i < 10; ++i) {  // tufts of fur
    Particle p;
    p.position = at;
    p.velocity = spread(n, 0.9f) * range(1.5f, 3.5f);
    p.life = range(0.35f, 0.6f);
    p.size0 = 0.09f;
    p.size1 = 0.05f;
    p.gravity = -6;
    p.drag = 1.0f;
    p.color0 = {fur.r, fur.g, fur.b, 1};
    p.color1 = {fur.r * 0.8f, fur.g * 0.8f, fur.b * 0.8f, 0};
    spawn(p);
  }
  for (int i = 0; i < 5; ++i) {  // and the dust knocked off it
    Particle p;
    p.position = at;
    p.velocity = spread(n, 1.2f) * range(0.5f, 1.2f);
    p.life = range(0.4f, 0.7f);
    p.size0 = 0.2f;
    p.size1 = 0.7f;
    p.drag = 2.5f;
    p.color0 = kDust;
    p.color1 = {kDust.r, kDust.g, kDust.b, 0};
    spawn(p);
  }
}

void Particles::shot(Vec3 muzzle, Vec3 aimPoint) {
  Vec3 dir = aimPoint - muzzle;
  float len = dir.length();
  Vec3 d = len > 1e-4f ? dir / len : Vec3::forward();
  Particle flash;
  flash.position = muzzle + d * 0.15f;
  flash.life = 0.07f;
  flash.size0 = 0.55f;
  flash.size1 = 0.3f;
  flash.glow = true;
  flash.color0 = {1.0f, 0.9f, 0.55f, 1};
  flash.color1 = {1.0f, 0.55f, 0.2f, 0};
  spawn(flash);
  // Tracers lie outside the particle budget, so the oldest makes room here.
  if (tracers_.size() >= kMaxTracers) tracers_.erase(tracers_.begin());
  tracers_.push_back({muzzle + d * 0.3f, aimPoint});
}

void Particles::blast(Vec3 at, float radius) {
  // A small or zero radius is drawn as 1 m, so the sizes and offsets scaled by r do not collapse.
  const float r = std::max(1.0f, radius);
  Particle flash;
  flash.position = at + Vec3{0, 0.5f, 0};
  flash.life = 0.16f;
  flash.size0 = r * 1.6f;
  flash.size1 = r * 2.2f;
  flash.glow = true;
  flash.color0 = {1.0f, 0.97f, 0.85f, 1};
  flash.color1 = {1.0f, 0.8f, 0.4f, 0};
  spawn(flash);
  for (int i = 0; i < 14; ++i) {  // the fireball
    Particle p;
    p.position = at + Vec3{range(-0.3f, 0.3f), range(0.2f, 0.8f), range(-0.3f, 0.3f)} * r;
    // Speed scales with the radius around 3 m: a blast of 6 throws its fire twice as fast.
    p.velocity = spread(Vec3::up(), 1.3f) * range(1.0f, 3.0f) * (r / 3);
    p.life = range(0.35f, 0.6f);
    p.size0 = r * 0.45f;
    p.size1 = r * 0.9f;
    p.drag = 3;
    p.gravity = 1.5f;
    p.glow = true;
    p.color0 = {1.0f, 0.7f, 0.25f, 1};
    p.color1 = {0.6f, 0.15f, 0.02f, 0};
    spawn(p);
  }
  for (int i = 0; i < 16; ++i) {  // smoke rising after it
    Particle p;
    p.position = at + Vec3{range(-0.4f, 0.4f), range(0.3f, 1.0f), range(-0.4f, 0.4f)} * r;
    p.velocity = spread(Vec3::up(), 0.8f) * range(0.6f, 1.6f);
    p.life = range(1.8f, 3.0f);
    p.size0 = r * 0.5f;
    p.size1 = r * 1.5f;
    p.drag = 0.8f;
    // Positive gravity pushes upwards, so the smoke keeps rising while drag slows its first burst.
    p.gravity = 0.4f;
    p.color0 = {0.25f, 0.23f, 0.21f, 0.7f};
    p.color1 = {0.45f, 0.42f, 0.38f, 0};
    spawn(p);
  }
  for (int i = 0; i < 14; ++i) {  // debris
    Particle p;
    p.position = at + Vec3{0, 0.2f, 0};
    p.velocity = spread(Vec3::up(), 1.1f) * range(4.0f, 9.0f);
    p.life = range(1.2f, 2.2f);
    p.size0 = p.size1 = range(0.08f, 0.16f);
    p.gravity = -9.8f;
    p.solid = true;
    p.color0 = {0.30f, 0.24f, 0.17f, 1};
    p.color1 = {0.30f, 0.24f, 0.17f, 0.6f};
    spawn(p);
  }
  if (scorches_.size() >= kMaxScorches) scorches_.erase(scorches_.begin());
  // The burn mark is smaller than the blast: a radius of 5 leaves one of 4. Its age and life keep
  // their defaults.
  scorches_.push_back({at, r * 0.8f});
}

}  // namespace savanna::look
