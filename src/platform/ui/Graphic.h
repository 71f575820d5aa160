// What is drawn in a UI tree and can receive taps: the common part of Text and
// Image. Its rectangle is its object's RectLayout.
#pragma once

#include "platform/core/Math.h"
#include "platform/core/Script.h"

namespace engine {

class Graphic : public Script {
 public:
  ~Graphic() override;

  // Tint (and opacity) of the graphic.
  [[nodiscard]] Color color() const { return color_; }
  void setColor(Color c) { color_ = c; }
  // Whether hit testing stops at this graphic.
  [[nodiscard]] bool raycastTarget() const { return raycastTarget_; }
  void setRaycastTarget(bool on) { raycastTarget_ = on; }

 protected:
  Graphic(Color color, bool raycastTarget) : color_(color), raycastTarget_(raycastTarget) {}

 private:
  Color color_;
  bool raycastTarget_;
};

}  // namespace engine
