// The rectangle of a UI object, laid out in its parent's rectangle the way an
// editor's rect transform is: anchors pick a sub-rectangle of the parent (0..1
// on each axis); the rect's corners sit at offsets from the anchors, set either
// as anchoredPosition + sizeDelta around the pivot or directly as offsets.
//
//   anchor box  = parentMin + parentSize * anchorMin .. parentMin + parentSize * anchorMax
//   size        = anchor box size + sizeDelta
//   min corner  = anchor box min + anchoredPosition - sizeDelta * pivot
//
// The parent rectangle is the nearest ancestor's RectLayout; a root Canvas's
// object takes the canvas rectangle; with neither above, the screen. Units are
// the canvas's (screen pixels by default), origin bottom-left, y up.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace engine {

class RectLayout : public Component {
 public:
  RectLayout() = default;
  ~RectLayout() override;

  // Anchors in the parent rectangle, 0..1 per axis (default 0.5, 0.5: the centre).
  [[nodiscard]] Vec2 anchorMin() const { return anchorMin_; }
  void setAnchorMin(Vec2 a) { anchorMin_ = a; }
  [[nodiscard]] Vec2 anchorMax() const { return anchorMax_; }
  void setAnchorMax(Vec2 a) { anchorMax_ = a; }
  // Sets both anchors.
  void setAnchors(Vec2 min, Vec2 max);
  // Pivot position relative to the anchor box's pivot point.
  [[nodiscard]] Vec2 anchoredPosition() const { return anchoredPosition_; }
  void setAnchoredPosition(Vec2 p) { anchoredPosition_ = p; }
  // Size beyond the anchor box (the whole size when both anchors coincide).
  [[nodiscard]] Vec2 sizeDelta() const { return sizeDelta_; }
  void setSizeDelta(Vec2 s) { sizeDelta_ = s; }
  // The point the rect is placed and scaled about, 0..1 of its own size (default centre).
  [[nodiscard]] Vec2 pivot() const { return pivot_; }
  void setPivot(Vec2 p) { pivot_ = p; }

  // Lower-left corner's offset from the lower-left anchor.
  [[nodiscard]] Vec2 offsetMin() const { return anchoredPosition_ - scaled(sizeDelta_, pivot_); }
  // Upper-right corner's offset from the upper-right anchor.
  [[nodiscard]] Vec2 offsetMax() const {
    return anchoredPosition_ + scaled(sizeDelta_, Vec2{1, 1} - pivot_);
  }
  // Places the corners at these offsets from their anchors (keeps anchors and pivot).
  void setOffsets(Vec2 offsetMin, Vec2 offsetMax);
  // Anchors at 0..1 and zero offsets: fills the parent.
  void stretchToParent();

  // The rectangle in canvas units.
  [[nodiscard]] Rect worldRect() const;
  // The rectangle this one is laid out in.
  [[nodiscard]] Rect parentRect() const;
  // The size of worldRect().
  [[nodiscard]] Vec2 size() const;

  // Per-axis product.
  [[nodiscard]] static Vec2 scaled(Vec2 a, Vec2 b) { return {a.x * b.x, a.y * b.y}; }

 private:
  Vec2 anchorMin_{0.5f, 0.5f};
  Vec2 anchorMax_{0.5f, 0.5f};
  Vec2 anchoredPosition_;
  Vec2 sizeDelta_{100.0f, 100.0f};
  Vec2 pivot_{0.5f, 0.5f};
};

}  // namespace engine
