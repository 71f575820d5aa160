// A seedable random source. Integer ranges exclude the upper bound; float
// ranges include both ends. Headless runs seed it fixed, so a run repeats.
#pragma once

#include <cstdint>

#include "platform/core/Math.h"

namespace engine {

class Random {
 public:
  explicit Random(uint64_t seed = 12345) { setSeed(seed); }
  void setSeed(uint64_t seed);

  // An integer in [minInclusive, maxExclusive); returns minInclusive when the
  // range is empty (max <= min).
  [[nodiscard]] int range(int minInclusive, int maxExclusive);
  // A float in [minInclusive, maxInclusive] (the bounds may come in either order).
  [[nodiscard]] float range(float minInclusive, float maxInclusive);
  // A float in [0, 1].
  [[nodiscard]] float value();
  [[nodiscard]] Vec2 insideUnitCircle();
  [[nodiscard]] Vec3 insideUnitSphere();
  [[nodiscard]] uint32_t next();

 private:
  uint64_t s_[2];
};

}  // namespace engine
