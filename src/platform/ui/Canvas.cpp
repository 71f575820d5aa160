/*
 * Converts between screen pixels and canvas units from two sizes, the screen's and the canvas's,
 * both worked out anew on each call so that a resize needs no update. The canvas is listed with
 * the UiSystem from attach to detach.
 */
#include "platform/ui/Canvas.h"

#include "platform/core/Engine.h"
#include "platform/ui/UiSystem.h"

namespace engine {

Canvas::~Canvas() = default;

void Canvas::onAttached() {
  engine().system<UiSystem>().add(this);
}

void Canvas::onDetached() {
  if (auto* ui = engine().findSystem<UiSystem>()) ui->remove(this);
}

Vec2 Canvas::screenSize() const {
  const Services& s = engine().services();
  return {static_cast<float>(s.screenWidth()), static_cast<float>(s.screenHeight())};
}

Vec2 Canvas::size() const {
  const Vec2 screen = screenSize();
  // Each axis falls back separately: reference (800, 0) on a 1920x1080 screen gives (800, 1080).
  return {referenceSize_.x > 0.0f ? referenceSize_.x : screen.x,
          referenceSize_.y > 0.0f ? referenceSize_.y : screen.y};
}

Rect Canvas::rect() const {
  const Vec2 s = size();
  return {0.0f, 0.0f, s.x, s.y};
}

Vec2 Canvas::screenToCanvas(Vec2 screenPoint) const {
  const Vec2 screen = screenSize();
  const Vec2 s = size();
  // A degenerate screen (minimised window) maps nothing; keep the point finite.
  return {screen.x > 0.0f ? screenPoint.x * s.x / screen.x : 0.0f,
          screen.y > 0.0f ? screenPoint.y * s.y / screen.y : 0.0f};
}

Vec2 Canvas::canvasToScreen(Vec2 canvasPoint) const {
  const Vec2 screen = screenSize();
  const Vec2 s = size();
  // Guards the division by zero; x and y scale independently, so 240 on a 960-wide canvas becomes
  // 480 on a 1920-wide screen.
  return {s.x > 0.0f ? canvasPoint.x * screen.x / s.x : 0.0f,
          s.y > 0.0f ? canvasPoint.y * screen.y / s.y : 0.0f};
}

bool Canvas::isRootCanvas() const {
  const Object* parent = object().parent();
  return !parent || !parent->getComponentInParent<Canvas>();
}

}  // namespace engine
