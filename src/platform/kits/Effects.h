// What a renderer draws for the fight, told by the scripts that make it
// happen: a shot from a muzzle toward an aim point, a blow or bullet landing,
// a thrown projectile (tracked while it flies) and its burst. Scripts emit;
// any number of readers each keep a cursor and read every event once.
//
//   Effects::of(engine).shot(muzzle, aimPoint);
//   ...
//   for (const EffectEvent& e : Effects::of(engine).since(cursor)) ...
//
// Events are kept for a bounded count (the oldest go first) and cleared with
// the scene, so a reader that falls far behind loses only old ones.
#pragma once

#include <cstdint>
#include <deque>
#include <span>
#include <vector>

#include "platform/core/EngineSystem.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"

namespace engine {

class Engine;
class Object;

enum class EffectKind { Shot, Hit, Thrown, Burst };

struct EffectEvent {
  EffectKind kind = EffectKind::Hit;
  Vec3 at;      // the muzzle, the point hit, where a projectile leaves or bursts
  Vec3 toward;  // the shot's aim point, or the surface normal of a hit
  float strength = 1.0f;
  Ref<Object> subject;  // the thing hit, or the projectile thrown
  uint64_t sequence = 0;
  uint64_t frame = 0;
  double time = 0;
};

class Effects : public EngineSystem {
 public:
  static constexpr size_t kCapacity = 512;

  [[nodiscard]] static Effects& of(Engine& engine);

  void shot(Vec3 muzzle, Vec3 aimPoint);
  void hit(Vec3 point, Vec3 normal, Object* subject = nullptr, float strength = 1.0f);
  void thrown(Object& projectile);
  void burst(Object& projectile, Vec3 at, float radius);

  // The events after `cursor` (a sequence number; 0 before any), oldest
  // first; `cursor` moves past them.
  [[nodiscard]] std::span<const EffectEvent> since(uint64_t& cursor);
  // Projectiles thrown and not yet burst whose objects are still active.
  [[nodiscard]] std::vector<Object*> flying();

  void sceneUnloaded(Engine&) override;

 private:
  void push(EffectEvent e);

  Engine* engine_ = nullptr;
  std::deque<EffectEvent> events_;
  std::vector<EffectEvent> read_;
  std::vector<Ref<Object>> flying_;
  uint64_t next_ = 1;
};

}  // namespace engine
