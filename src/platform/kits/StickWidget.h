// The model of an on-screen joystick: a base of some radius and a knob that a
// pointer drags within it. The knob's offset over the radius gives two axis
// values in −1..1, exactly 0 at rest. The desktop host draws it from centre(),
// radius() and knobOffset(); the kit drives it from the pointers.
#pragma once

#include <string>

#include "platform/core/Math.h"

namespace engine {

class StickWidget {
 public:
  StickWidget(std::string horizontalAxis, std::string verticalAxis, Vec2 centre, float radius);

  // Names of the virtual axes it feeds.
  [[nodiscard]] const std::string& horizontalAxis() const { return horizontalAxis_; }
  [[nodiscard]] const std::string& verticalAxis() const { return verticalAxis_; }

  // Placement in screen pixels (origin bottom-left).
  [[nodiscard]] Vec2 centre() const { return centre_; }
  void setCentre(Vec2 centre) { centre_ = centre; }
  [[nodiscard]] float radius() const { return radius_; }
  void setRadius(float radius);
  // Offsets shorter than this fraction of the radius read as 0 (0 by default).
  [[nodiscard]] float deadZone() const { return deadZone_; }
  void setDeadZone(float fraction);

  // Whether a press at `point` grabs the stick (within 1.25 radii of the centre).
  [[nodiscard]] bool contains(Vec2 point) const;
  // A pointer took the knob / drags it / let it go (the knob springs back).
  void grab(int pointerId, Vec2 point);
  void drag(Vec2 point);
  void release();
  [[nodiscard]] bool held() const { return pointer_ >= 0; }
  // The pointer holding it, −1 when none.
  [[nodiscard]] int pointerId() const { return pointer_; }

  // The knob's offset from the centre in pixels, never longer than the radius.
  [[nodiscard]] Vec2 knobOffset() const { return knob_; }
  // The axis values: the offset over the radius, 0 inside the dead zone and at rest.
  [[nodiscard]] Vec2 value() const;

 private:
  std::string horizontalAxis_;
  std::string verticalAxis_;
  Vec2 centre_;
  float radius_;
  float deadZone_ = 0.0f;
  Vec2 knob_;
  int pointer_ = -1;
};

}  // namespace engine
