/*
 * Hands the banner's link to the platform services and destroys the banner's object, with both
 * actions bound to its buttons by connectButtons.
 */
#include "ads/CustomAdsURL.h"

#include "platform/core/Engine.h"
#include "platform/ui/ButtonWiring.h"

namespace savanna {

void CustomAdsURL::OpenURL() {
  engine().services().openURL(url);
  Close();
}

void CustomAdsURL::Close() {
  engine().destroy(&object());
}

void CustomAdsURL::UpdateGraphicImage(const std::string& image) {
  // Without an image the picture is skipped, and the link still works.
  if (engine::Image* picture = graphicImage.get()) picture->setSpriteId(image);
}

void CustomAdsURL::connectButtons(engine::Button* openButton, engine::Button* closeButton) {
  bindClick(openButton, this, "CustomAdsURL.OpenURL()", [](CustomAdsURL& b) { b.OpenURL(); });
  bindClick(closeButton, this, "CustomAdsURL.Close()", [](CustomAdsURL& b) { b.Close(); });
}

}  // namespace savanna
