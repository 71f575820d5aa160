// The renderer's quality presets and what each one turns on. Chosen on the
// command line, kept in the settings file, or picked at first start from a
// short timed run of the high preset.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace savanna::look {

enum class Quality { Low, Medium, High };

struct QualityPreset {
  int shadowMapSize = 0;  // 0: blob shadows under creatures instead of a shadow map
  int shadowTaps = 1;     // PCF taps per side (1: a single hardware-filtered tap)
  float shadowRange = 0;  // metres of the view the shadow map covers
  int shadowEvery = 1;    // the shadow map is drawn again every this many frames
  int grassTufts = 0;     // swaying tufts drawn around the camera
  float grassRadius = 0;
  size_t particleBudget = 0;
  bool clouds = false;
  bool skyGradient = false;      // else the sky is the haze's colour, as the fog fades to
  float terrainDetailRange = 0;  // metres within which terrain chunks draw at full detail
  float propDetailRange = 45;    // metres within which trees, rocks and bushes keep every face
};

[[nodiscard]] QualityPreset presetFor(Quality q);
[[nodiscard]] std::string_view qualityName(Quality q);
[[nodiscard]] std::optional<Quality> qualityFromName(std::string_view name);
// The preset for a machine whose probe frames of the high preset took
// `highMedianMs` each (the median of a short run at the window's size).
[[nodiscard]] Quality qualityForProbe(double highMedianMs);

}  // namespace savanna::look
