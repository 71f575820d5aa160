// The per-level ad configuration, a data asset authored in the editor. No
// placement consults it.
#pragma once

#include <vector>

#include "ads/MissionAds.h"

namespace savanna {

struct AdsOnMission {
  std::vector<MissionAds> missionCompleteAds;  // entries for mission completion
  std::vector<MissionAds> missionFailedAds;    // entries for mission failure
};

}  // namespace savanna
