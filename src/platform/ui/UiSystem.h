// Finds what lies under a screen point and taps it, for the input layer and
// the automation driver. Canvases register themselves with it.
//
// Order, top first: canvases by sortOrder (higher first; ties: later created
// first), then within a canvas later siblings over earlier ones and children
// over their parents. Only active, enabled Graphics with raycastTarget set and a
// RectLayout are hit; inactive objects and subtrees under an active, enabled
// UiGroup with blocksInput false are skipped, so taps reach what lies below.
// Screen points are pixels, origin bottom-left, y up.
#pragma once

#include <vector>

#include "platform/core/EngineSystem.h"
#include "platform/core/Math.h"

namespace engine {

class Button;
class Canvas;
class Graphic;
class Object;

class UiSystem : public EngineSystem {
 public:
  UiSystem() = default;
  ~UiSystem() override;

  // The object of the topmost graphic under the point, or nullptr (any phase).
  [[nodiscard]] Object* hitTest(Vec2 screenPoint) const;
  // The first Button on the hit object or its parents, or nullptr (clickable or not).
  [[nodiscard]] Button* buttonAt(Vec2 screenPoint) const;
  // Clicks buttonAt(point); false when there is none or it is not clickable.
  bool tap(Vec2 screenPoint);

  // Active, enabled root canvases, bottom first (the drawing order).
  [[nodiscard]] std::vector<Canvas*> canvasesInOrder() const;

 private:
  friend class Canvas;

  void add(Canvas* c) { canvases_.push_back(c); }
  void remove(Canvas* c);
  [[nodiscard]] static Object* hitInTree(Object& o, Vec2 point);

  std::vector<Canvas*> canvases_;  // creation order
};

}  // namespace engine
