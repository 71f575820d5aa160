#include "level/SafeArea.h"

#include "platform/core/Engine.h"
#include "platform/ui/RectLayout.h"

namespace savanna {

void SafeArea::onCreate() {
  Panel = getComponent<engine::RectLayout>();
  Refresh();
}

void SafeArea::onFrame() {
  Refresh();
}

void SafeArea::Refresh() {
  const engine::Rect safe = engine().services().safeArea();
  if (safe != LastSafeArea) ApplySafeArea(safe);
}

void SafeArea::ApplySafeArea(engine::Rect r) {
  const auto& services = engine().services();
  const float w = static_cast<float>(services.screenWidth());
  const float h = static_cast<float>(services.screenHeight());
  // A screen of no size has no fractions to anchor to; try again next frame.
  if (w <= 0.0f || h <= 0.0f) return;
  LastSafeArea = r;
  if (!Panel) return;
  Panel->setAnchorMin({r.x / w, r.y / h});
  Panel->setAnchorMax({(r.x + r.width) / w, (r.y + r.height) / h});
}

}  // namespace savanna
