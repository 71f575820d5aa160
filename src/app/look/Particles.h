// The fight's and the ground's effects, simulated on the CPU within a budget:
// puffs of dust, bursts of fur, flashes, fireballs, smoke and debris as
// particles (camera-facing quads), shot tracers as bright segments, and burn
// marks on the ground that fade. The renderer only uploads and draws them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/core/Math.h"

namespace savanna::look {

struct Particle {
  engine::Vec3 position;
  engine::Vec3 velocity;
  float age = 0, life = 1;
  float size0 = 0.3f, size1 = 0.6f;  // diameter at birth and at death
  float gravity = 0;                 // m/s² added to the vertical speed (negative falls)
  float drag = 0;                    // share of the speed lost per second
  engine::Color color0{1, 1, 1, 1}, color1{1, 1, 1, 0};
  bool glow = false;   // added to what is behind (fire, flashes), not blended over it
  bool solid = false;  // debris: stops on the ground instead of passing through

  [[nodiscard]] float t() const { return life > 0 ? age / life : 1.0f; }
  [[nodiscard]] float size() const { return size0 + (size1 - size0) * t(); }
  [[nodiscard]] engine::Color color() const;
};

struct Tracer {
  engine::Vec3 from, to;
  float age = 0, life = 0.09f;
  float width = 0.05f;
};

struct Scorch {
  engine::Vec3 at;
  float radius = 2;
  float age = 0, life = 12;
  [[nodiscard]] float opacity() const;
};

class Particles {
 public:
  explicit Particles(size_t budget = 1024) : budget_(budget) {}

  // At most `budget` particles live at once; spawns beyond it are dropped.
  void setBudget(size_t budget) { budget_ = budget; }
  [[nodiscard]] size_t budget() const { return budget_; }
  // Where debris comes to rest (the ground's height under x, z).
  void setGround(float (*height)(void*, float, float), void* user) {
    ground_ = height;
    groundUser_ = user;
  }

  bool spawn(const Particle& p);
  void update(float dt);
  void clear();

  // A puff of dust kicked up at `at` (feet, wheels, a landing), `strength` 0..1+.
  void dust(engine::Vec3 at, float strength);
  // Fur and dust thrown out of a hit along `normal`, in the coat's colour.
  void hitBurst(engine::Vec3 at, engine::Vec3 normal, engine::Color fur);
  // A muzzle's flash and a tracer from the muzzle to where the shot goes.
  void shot(engine::Vec3 muzzle, engine::Vec3 aimPoint);
  // A blast of `radius`: a flash, a fireball, smoke, debris and a scorch.
  void blast(engine::Vec3 at, float radius);

  [[nodiscard]] const std::vector<Particle>& particles() const { return live_; }
  [[nodiscard]] const std::vector<Tracer>& tracers() const { return tracers_; }
  [[nodiscard]] const std::vector<Scorch>& scorches() const { return scorches_; }

 private:
  float rand01();
  float range(float lo, float hi) { return lo + (hi - lo) * rand01(); }
  engine::Vec3 spread(engine::Vec3 dir, float cone);

  size_t budget_;
  std::vector<Particle> live_;
  std::vector<Tracer> tracers_;
  std::vector<Scorch> scorches_;
  uint32_t seed_ = 0x9E3779B9u;
  float (*ground_)(void*, float, float) = nullptr;
  void* groundUser_ = nullptr;
};

}  // namespace savanna::look
