/*
 * Turns the position of the pointer holding the stick into a knob offset limited to the radius,
 * then into two axis values.
 */
#include "platform/kits/StickWidget.h"

#include <algorithm>
#include <utility>

namespace engine {

StickWidget::StickWidget(std::string horizontalAxis, std::string verticalAxis, Vec2 centre,
                         float radius)
    : horizontalAxis_(std::move(horizontalAxis)),
      verticalAxis_(std::move(verticalAxis)),
      centre_(centre),
      radius_(std::max(radius, 1.0f)) {}

void StickWidget::setRadius(float radius) {
  // At least one pixel, because value() divides by the radius.
  radius_ = std::max(radius, 1.0f);
}

void StickWidget::setDeadZone(float fraction) {
  // Staying below 1 keeps the divisor 1 - deadZone_ in value() above zero.
  deadZone_ = std::clamp(fraction, 0.0f, 0.99f);
}

bool StickWidget::contains(Vec2 point) const {
  return (point - centre_).length() <= radius_ * 1.25f;
}

void StickWidget::grab(int pointerId, Vec2 point) {
  pointer_ = pointerId;
  drag(point);
}

void StickWidget::drag(Vec2 point) {
  if (pointer_ < 0) return;
  Vec2 offset = point - centre_;
  float len = offset.length();
  knob_ = len > radius_ ? offset * (radius_ / len) : offset;
}

void StickWidget::release() {
  pointer_ = -1;
  knob_ = {};
}

// With a dead zone of 0.2, an offset of 0.6 radii reads (0.6 - 0.2) / 0.8 = 0.5 in the same
// direction.
Vec2 StickWidget::value() const {
  Vec2 v = knob_ / radius_;
  float len = v.length();
  if (len <= deadZone_ || len == 0.0f) return {};
  // Rescale past the dead zone so the values still reach 1 at the rim.
  float scaled = (std::min(len, 1.0f) - deadZone_) / (1.0f - deadZone_);
  return v * (scaled / len);
}

}  // namespace engine
