// A screen that asked for a rewarded video and pays its own reward: the ad
// placement manager tells it, once, when that video has been watched to the
// end. Screens outside the ads subsystem derive from it, so the manager reaches
// them without depending on their folders.
#pragma once

#include <string>

#include "platform/core/Script.h"

namespace savanna {

class RewardedVideoListener : public engine::Script {
 public:
  // The video for `reward` was watched to the end.
  virtual void onRewardedVideoWatched(const std::string& reward) = 0;
};

}  // namespace savanna
