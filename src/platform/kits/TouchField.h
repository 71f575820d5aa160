// A screen area that reports how far a pointer dragged across it since the
// last frame (a camera's look area). A pointer belongs to the field when it
// goes down inside the area and not on a stick or a button; the field follows
// it until it is released, wherever it moves.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace engine {

class TouchField : public Component {
 public:
  // The area as fractions of the screen (x, y from the bottom-left, width,
  // height); the right half of the screen by default.
  [[nodiscard]] Rect area() const { return area_; }
  void setArea(Rect area) { area_ = area; }

  // Movement of its pointer in pixels since the last frame; zero when not pressed.
  [[nodiscard]] Vec2 drag() const { return drag_; }
  // Whether a pointer holds the field this frame.
  [[nodiscard]] bool pressed() const { return pointer_ >= 0; }
  // The pointer holding it, −1 when none.
  [[nodiscard]] int pointerId() const { return pointer_; }

 protected:
  void onAttached() override;
  void onDetached() override;

 private:
  friend class TouchJoystickKit;

  Rect area_{0.5f, 0.0f, 0.5f, 1.0f};
  Vec2 drag_;
  int pointer_ = -1;
};

}  // namespace engine
