// The ad networks a level's ad configuration can name.
#pragma once

namespace savanna {

// Integer values as stored in the ad configuration.
enum class AdType : int {
  OtherNetwork = 0,  // a further network
  GoogleAdMob = 1,
  Facebook = 2,
  Chartboost = 3,
};

}  // namespace savanna
