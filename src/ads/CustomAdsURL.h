// The script on a house-ad banner: the link it opens and the image that shows
// its picture. Tapping opens the link and removes the banner; closing removes it.
#pragma once

#include <string>

#include "platform/core/Ref.h"
#include "platform/core/Script.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"

namespace savanna {

class CustomAdsURL : public engine::Script {
 public:
  // The link to open.
  std::string url;
  // The image that shows the banner picture.
  engine::Ref<engine::Image> graphicImage;

  // Opens `url` with the device's default handler, then closes the banner in the same step.
  void OpenURL();
  // Removes the banner object.
  void Close();
  // Shows the sprite `image` in graphicImage.
  void UpdateGraphicImage(const std::string& image);

  // Wires the template's controls: `openButton` to OpenURL, `closeButton` to Close.
  void connectButtons(engine::Button* openButton, engine::Button* closeButton);
};

}  // namespace savanna
