/*
 * Maps quality levels to renderer settings and to names, and picks a level from a measured frame
 * time.
 */
#include "app/look/Quality.h"

namespace savanna::look {

// A case sets just what differs from the struct's defaults. Low therefore keeps a shadow map size
// of 0, which means blob shadows, and High keeps the default prop range of 45 and a shadow map
// redrawn each frame.
QualityPreset presetFor(Quality q) {
  QualityPreset p;
  switch (q) {
    case Quality::Low:
      p.particleBudget = 256;
      p.terrainDetailRange = 16;
      p.propDetailRange = 25;
      break;
    case Quality::Medium:
      p.shadowMapSize = 768;
      p.shadowTaps = 1;
      p.shadowRange = 40;
      p.shadowEvery = 2;
      p.grassTufts = 250;
      p.grassRadius = 14;
      p.particleBudget = 768;
      p.clouds = true;
      p.skyGradient = true;
      p.terrainDetailRange = 20;
      p.propDetailRange = 35;
      break;
    case Quality::High:
      p.shadowMapSize = 1024;
      p.shadowTaps = 1;
      p.shadowRange = 50;
      p.grassTufts = 500;
      p.grassRadius = 18;
      p.particleBudget = 1536;
      p.clouds = true;
      p.skyGradient = true;
      p.terrainDetailRange = 24;
      break;
  }
  return p;
}

std::string_view qualityName(Quality q) {
  switch (q) {
    case Quality::Low:
      return "low";
    case Quality::Medium:
      return "medium";
    case Quality::High:
      return "high";
  }
  return "high";
}

// The match is exact, case included; an unknown name gives nullopt, and the choice of a fallback
// is the caller's.
std::optional<Quality> qualityFromName(std::string_view name) {
  for (Quality q : {Quality::Low, Quality::Medium, Quality::High})
    if (qualityName(q) == name) return q;
  return std::nullopt;
}

Quality qualityForProbe(double highMedianMs) {
  // High holds 60 fps with room to spare; medium drops the PCF taps and half
  // the grass; below that, blob shadows.
  if (highMedianMs <= 12.0) return Quality::High;
  // Both limits are inclusive, so 12.0 ms is still High and 20.0 ms still Medium. A NaN fails both
  // tests and gives Low.
  if (highMedianMs <= 20.0) return Quality::Medium;
  return Quality::Low;
}

}  // namespace savanna::look
