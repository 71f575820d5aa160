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
class Slider;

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
  // The topmost slider a player can drag whose rect holds the point (in the
  // order above; a slider needs no graphic of its own), or nullptr, also when
  // a graphic that is not the slider's, nor one it lies on, is drawn over it.
  [[nodiscard]] Slider* sliderAt(Vec2 screenPoint) const;
  // Sets `slider` to where the point lies across its rect, left to right
  // (clamped to its ends); its handlers run when the value changes.
  static void slide(Slider& slider, Vec2 screenPoint);

  // Active, enabled root canvases, bottom first (the drawing order).
  [[nodiscard]] std::vector<Canvas*> canvasesInOrder() const;

 private:
  friend class Canvas;

  void add(Canvas* c) { canvases_.push_back(c); }
  void remove(Canvas* c);
  // The topmost object in `o`'s tree with a graphic under the point (with
  // `sliders`, or a slider a player can drag).
  [[nodiscard]] static Object* hitInTree(Object& o, Vec2 point, bool sliders);

  std::vector<Canvas*> canvases_;  // creation order
};

}  // namespace engine
