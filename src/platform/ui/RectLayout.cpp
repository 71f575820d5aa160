/*
 * Resolves rectangles on demand by recursion: worldRect asks parentRect, which asks the nearest
 * ancestor with a layout, up to a root canvas or the screen. Nothing is cached, so a changed
 * ancestor shows in the next call.
 */
#include "platform/ui/RectLayout.h"

#include "platform/core/Engine.h"
#include "platform/ui/Canvas.h"

namespace engine {

RectLayout::~RectLayout() = default;

void RectLayout::setAnchors(Vec2 min, Vec2 max) {
  anchorMin_ = min;
  anchorMax_ = max;
}

void RectLayout::setOffsets(Vec2 offsetMin, Vec2 offsetMax) {
  sizeDelta_ = offsetMax - offsetMin;
  // Offsets (10, 10) and (110, 60) with pivot (0.5, 0.5) store size (100, 50) and position (60,
  // 35).
  anchoredPosition_ = offsetMin + scaled(sizeDelta_, pivot_);
}

void RectLayout::stretchToParent() {
  setAnchors({0.0f, 0.0f}, {1.0f, 1.0f});
  setOffsets({0.0f, 0.0f}, {0.0f, 0.0f});
}

Rect RectLayout::parentRect() const {
  for (const Object* a = object().parent(); a; a = a->parent()) {
    if (const auto* r = a->getComponent<RectLayout>()) return r->worldRect();
    // A nested canvas without a layout is passed over.
    if (const auto* c = a->getComponent<Canvas>(); c && c->isRootCanvas()) return c->rect();
  }
  const Services& s = engine().services();
  return {0.0f, 0.0f, static_cast<float>(s.screenWidth()), static_cast<float>(s.screenHeight())};
}

Rect RectLayout::worldRect() const {
  // A root canvas spans the screen whatever its layout says, as a screen-space canvas does.
  if (const auto* c = object().getComponent<Canvas>(); c && c->isRootCanvas()) return c->rect();
  const Rect p = parentRect();
  const Vec2 pMin{p.x, p.y};
  const Vec2 pSize{p.width, p.height};
  // Parent x 100 and width 200, anchors 0.5 and 1, offsets 10 and -10 give 210 to 290, width 80.
  const Vec2 lo = pMin + scaled(pSize, anchorMin_) + offsetMin();
  const Vec2 hi = pMin + scaled(pSize, anchorMax_) + offsetMax();
  return {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
}

Vec2 RectLayout::size() const {
  const Rect r = worldRect();
  return {r.width, r.height};
}

}  // namespace engine
