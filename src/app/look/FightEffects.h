// Turns what the engine says happened (shots, hits, throws, bursts) and how
// things move (running feet, landings, wheels) into particles, tracers and
// scorch marks, once per rendered frame. GL-free: the renderer draws what
// `particles()` holds.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "app/look/Particles.h"
#include "platform/core/Math.h"

namespace engine {
class Engine;
class Object;
}  // namespace engine

namespace savanna::look {

class FightEffects {
 public:
  explicit FightEffects(size_t budget = 1024) : particles_(budget) {}

  // Reads the new events and advances the simulation by `dt` seconds.
  void update(engine::Engine& engine, float dt);
  // A foot (or a wheel) of something moving at `speed` m/s touched the ground.
  void footfall(engine::Vec3 at, float speed);
  // Something fell at `fallSpeed` m/s onto the ground at `at`.
  void landing(engine::Vec3 at, float fallSpeed);

  [[nodiscard]] Particles& particles() { return particles_; }
  [[nodiscard]] const Particles& particles() const { return particles_; }
  // Where thrown projectiles are this frame.
  [[nodiscard]] const std::vector<engine::Vec3>& inFlight() const { return inFlight_; }

 private:
  Particles particles_;
  uint64_t cursor_ = 0;
  std::vector<engine::Vec3> inFlight_;
  std::string scene_;
};

}  // namespace savanna::look
