#include "ads/CustomAdsURL.h"

#include "platform/core/Engine.h"

namespace savanna {

void CustomAdsURL::OpenURL() {
  engine().services().openURL(url);
  Close();
}

void CustomAdsURL::Close() {
  engine().destroy(&object());
}

void CustomAdsURL::UpdateGraphicImage(const std::string& image) {
  if (engine::Image* picture = graphicImage.get()) picture->setSpriteId(image);
}

void CustomAdsURL::connectButtons(engine::Button* openButton, engine::Button* closeButton) {
  engine::Ref<CustomAdsURL> self(this);
  if (openButton) {
    openButton->addOnClick("CustomAdsURL.OpenURL()", [self] {
      if (CustomAdsURL* banner = self.get()) banner->OpenURL();
    });
  }
  if (closeButton) {
    closeButton->addOnClick("CustomAdsURL.Close()", [self] {
      if (CustomAdsURL* banner = self.get()) banner->Close();
    });
  }
}

}  // namespace savanna
