// A stats component: named-by-number values (health, stamina...) that the
// game reads and writes, each with a maximum and an optional regeneration.
// Identifier 1 is the health (Stats::kHealth).
//
//   auto* stats = player->addComponent<Stats>();
//   stats->add(Stats::kHealth, 100.0f, 100.0f);
//   stats->setValue(Stats::kHealth, 75.0f);
#pragma once

#include <vector>

#include "platform/core/Script.h"

namespace engine {

struct Stat {
  int id = 0;
  float value = 0.0f;
  float max = 0.0f;
  // Points regained per second of scaled time while below max (0: none).
  float regenRate = 0.0f;
  // Seconds after a drop in value before regeneration resumes.
  float regenDelay = 0.0f;
  // Scaled time since the value last dropped.
  float sinceDrop = 0.0f;
};

class Stats : public Script {
 public:
  static constexpr int kHealth = 1;

  // Adds a stat, or resets an existing one with the same id; returns it.
  Stat& add(int id, float value, float max, float regenRate = 0.0f, float regenDelay = 0.0f);
  [[nodiscard]] bool has(int id) const { return find(id) != nullptr; }
  // The stat, or nullptr when there is none with that id.
  [[nodiscard]] Stat* find(int id);
  [[nodiscard]] const Stat* find(int id) const;
  // The stat's value, 0 when there is none.
  [[nodiscard]] float value(int id) const;
  [[nodiscard]] float max(int id) const;
  // Sets the value as given (it may go below 0 or above max). Returns false,
  // changing nothing, when there is no stat with that id.
  bool setValue(int id, float value);
  // Adds `delta` (negative to take away), keeping the result within [-inf, max]
  // when it grows. Returns false when there is no such stat.
  bool modify(int id, float delta);
  [[nodiscard]] const std::vector<Stat>& all() const { return stats_; }

 protected:
  // Regeneration, in scaled time.
  void onFrame() override;

 private:
  std::vector<Stat> stats_;
};

}  // namespace engine
