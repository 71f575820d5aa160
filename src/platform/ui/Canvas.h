// The root of a UI tree. A root canvas (one with no Canvas above it) spans the
// screen; with a reference size its units are reference units stretched over
// the screen, otherwise they are screen pixels. Canvases are hit-tested by
// sortOrder, highest on top.
#pragma once

#include "platform/core/Math.h"
#include "platform/core/Script.h"

namespace engine {

class Canvas : public Script {
 public:
  Canvas() = default;
  ~Canvas() override;

  // Drawing and hit-test order among canvases: higher is on top (ties: later created on top).
  [[nodiscard]] int sortOrder() const { return sortOrder_; }
  void setSortOrder(int order) { sortOrder_ = order; }
  // The canvas size in its own units; a zero component means the screen's pixels.
  [[nodiscard]] Vec2 referenceSize() const { return referenceSize_; }
  void setReferenceSize(Vec2 size) { referenceSize_ = size; }

  // The size used: the reference size, or the screen size where it is 0.
  [[nodiscard]] Vec2 size() const;
  // The canvas rectangle in its own units, origin bottom-left.
  [[nodiscard]] Rect rect() const;
  // A screen point (pixels, origin bottom-left) in canvas units, and back.
  [[nodiscard]] Vec2 screenToCanvas(Vec2 screenPoint) const;
  [[nodiscard]] Vec2 canvasToScreen(Vec2 canvasPoint) const;
  // True when no Canvas sits on an ancestor.
  [[nodiscard]] bool isRootCanvas() const;

 protected:
  void onAttached() override;
  void onDetached() override;

 private:
  [[nodiscard]] Vec2 screenSize() const;

  int sortOrder_ = 0;
  Vec2 referenceSize_;
};

}  // namespace engine
