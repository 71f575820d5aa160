// One level's entry in the per-level ad configuration.
#pragma once

#include <string>
#include <vector>

#include "ads/AdType.h"

namespace savanna {

struct MissionAds {
  std::string levelNo;          // names the level
  std::vector<AdType> adTypes;  // the networks to use, in order
};

}  // namespace savanna
