// The model of an on-screen button: a screen rectangle that holds a virtual
// button while a pointer that went down on it stays down.
#pragma once

#include <string>
#include <utility>

#include "platform/core/Math.h"

namespace engine {

class TouchButton {
 public:
  TouchButton(std::string button, Rect area) : button_(std::move(button)), area_(area) {}

  // The virtual button it holds.
  [[nodiscard]] const std::string& button() const { return button_; }
  // Placement in screen pixels (origin bottom-left).
  [[nodiscard]] Rect area() const { return area_; }
  void setArea(Rect area) { area_ = area; }

  [[nodiscard]] bool contains(Vec2 point) const { return area_.contains(point); }
  void grab(int pointerId) { pointer_ = pointerId; }
  void release() { pointer_ = -1; }
  [[nodiscard]] bool held() const { return pointer_ >= 0; }
  // The pointer holding it, −1 when none.
  [[nodiscard]] int pointerId() const { return pointer_; }

 private:
  std::string button_;
  Rect area_;
  int pointer_ = -1;
};

}  // namespace engine
