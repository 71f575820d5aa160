// One house-ad banner, a data asset authored in the editor: the picture, the
// link it opens and its weight in the random choice.
#pragma once

#include <string>

namespace savanna {

struct CustomAdsData {
  std::string gameSourceImage;  // sprite id of the banner picture
  std::string urlGameLink;      // the link opened when the banner is tapped
  int priorityToShow = 100;     // weight in the random choice (0 or more)
};

}  // namespace savanna
