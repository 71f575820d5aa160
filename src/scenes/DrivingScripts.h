// The small scripts of the driving mode: the vehicle's drive, the layout's
// start point and finish line, the chase view, and the driving progress (which layout the
// next "GamePlay" load plays).
#pragma once

#include <string_view>

#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/core/Script.h"

namespace savanna {
class GamePlayScript;
class ThirdPersonOrbitCamBasic;
}  // namespace savanna

namespace savanna::scenes {

// Drives a vehicle's physics body from the virtual axes "Vertical" (throttle)
// and "Horizontal" (steering).
class VehicleDriver : public engine::Script {
 public:
  float topSpeed = 22.0f;      // m/s forward
  float reverseSpeed = 6.0f;   // m/s backward
  float turnRate = 70.0f;      // degrees per second at full lock, at most
  float minTurnRadius = 6.0f;  // metres, at full lock
  float lateralGrip = 12.0f;   // m/s², the sideways pull the tyres hold in a turn

  // Degrees per second at full lock when moving at `speed` m/s.
  [[nodiscard]] float yawRate(float speed) const;

 protected:
  void onPhysicsStep() override;
};

// On a layout: puts the driving level's vehicle here when the layout is made,
// and gives the level the layout's clock.
class LayoutStart : public engine::Script {
 public:
  float levelTime = 0.0f;  // seconds; 0 for no clock

 protected:
  void onCreate() override;
};

// On a layout: completes the driving level once the vehicle comes within
// `radius` of it.
class FinishLine : public engine::Script {
 public:
  float radius = 6.0f;

 protected:
  void onPhysicsStep() override;

 private:
  bool reached_ = false;
};

// Swings the orbit camera round behind the vehicle it follows, so the road
// ahead stays in view; a look drag still turns it away for a moment.
class ChaseView : public engine::Script {
 public:
  engine::Ref<ThirdPersonOrbitCamBasic> orbit;
  float swing = 2.5f;  // share of the angle to the vehicle's heading closed per second

 protected:
  void onFrame() override;
};

// Which driving layout "GamePlay" plays: kept in the preference store, set on
// the driving level controller before its first frame, advanced by Next.
class DrivingProgress : public engine::Script {
 public:
  static constexpr std::string_view kDrivingLevelKey = "DrivingLevel";
  engine::Ref<GamePlayScript> level;

  // The next layout (the last one repeats).
  void advance();

 protected:
  void onCreate() override;
};

}  // namespace savanna::scenes
